// Builds resource archives (version 3): every file compressed when that makes
// it smaller, otherwise stored as it is.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace qvpack {

struct Node {
    std::string name;
    bool directory = false;
    std::vector<uint8_t> data;   // files
    std::vector<Node> children;  // directories, in the order they are written
};

// Reads a directory tree from disk (entries sorted by name); false on error.
bool ReadTree(const std::string& dir, Node* root, std::string* error);
// The enciphered archive bytes for a tree whose root stands for the archive.
std::vector<uint8_t> BuildArchive(const Node& root, const char* key_string);

}  // namespace qvpack
