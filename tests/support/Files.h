// Reading and writing the files the programs under test read and write.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

// The whole file as bytes; "" when it cannot be read.
std::string readFile(const std::filesystem::path& path);
// The file's lines without their ends; none when it cannot be read.
std::vector<std::string> readLines(const std::filesystem::path& path);
// Writes a sibling and renames it over `path`, so that a program polling the
// file never reads half of it.
void writeFileAtomically(const std::filesystem::path& path, const std::string& text);
