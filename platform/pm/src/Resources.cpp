#include "pm/resources.h"

// A program without resources of its own gets this empty table; a program
// that has resources defines pmResources in an object file of its own.
extern const ResourceTable pmResources __attribute__((weak));
const ResourceTable pmResources = {};
