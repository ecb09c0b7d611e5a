// The hook of the failing allocation functions (FailingNew.cpp) that a
// program built with them may replace.
#pragma once

// Whether the allocation being made now is counted, so that it may be the
// one that fails; one that is not counted never fails. FailingNew.cpp's own
// definition is weak and counts every allocation; a program that wants only
// some of them counted links in a definition of its own. Called inside the
// allocation functions, so it must not allocate.
bool failingNewCounts() noexcept;
