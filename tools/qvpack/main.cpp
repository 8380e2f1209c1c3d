// qvpack: packs, lists and extracts the game's resource archives.
//   qvpack pack DIR ARCHIVE      the tree under DIR becomes ARCHIVE
//   qvpack list ARCHIVE          one line per file: inner path and size
//   qvpack extract ARCHIVE DIR   every file, read as the game reads it
// The key string is the game's unless --key K is given first.
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "archive/archive.h"
#include "core/core.h"
#include "writer.h"

namespace {

const char* kGameKey = core::kArchiveKey;

int Fail(const std::string& message) {
    fprintf(stderr, "qvpack: %s\n", message.c_str());
    return 1;
}

// Makes each leading part of the path in turn: "a/b" makes "a", then "a/b". Starting at 1 keeps
// the empty part before a leading slash from being tried, and a part that exists already is no
// error.
bool MakeDirs(const std::string& path) {
    for (size_t p = 1; p <= path.size(); ++p) {
        if (p != path.size() && path[p] != '/') continue;
        std::string part = path.substr(0, p);
        if (mkdir(part.c_str(), 0755) != 0 && errno != EEXIST) return false;
    }
    return true;
}

// The tree is read and the archive built in memory before any file is opened, so a bad source
// folder leaves the disk untouched.
int Pack(const std::string& dir, const std::string& out, const char* key) {
    qvpack::Node root;
    std::string error;
    if (!qvpack::ReadTree(dir, &root, &error)) return Fail(error);
    std::vector<uint8_t> bytes = qvpack::BuildArchive(root, key);
    // Written beside the target and renamed over it at the end, so a failed write leaves an
    // earlier archive as it was.
    std::string tmp = out + ".tmp";
    FILE* f = fopen(tmp.c_str(), "wb");
    if (!f) return Fail(tmp + ": cannot create");
    bool ok = fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // fclose comes first in the test so that it runs even after a short write; buffered bytes may
    // fail to reach the disk only here.
    ok = (fclose(f) == 0) && ok;
    if (!ok || rename(tmp.c_str(), out.c_str()) != 0) {
        remove(tmp.c_str());
        return Fail(out + ": cannot write");
    }
    return 0;
}

// A null `dest` lists; otherwise every entry is written below *dest. Extraction stops at the first
// failure, and the files written before it stay.
int ListOrExtract(const std::string& path, const char* key, const std::string* dest) {
    auto a = archive::OpenArchiveFile(path, path, key);
    if (!a) return Fail(path + ": not an archive, or damaged");
    for (auto& [inner, info] : archive::ListFiles(*a)) {
        if (!dest) {
            printf("%s %u\n", inner.c_str(), info.size);
            continue;
        }
        std::vector<uint8_t> bytes;
        if (!archive::ReadEntry(*a, info, &bytes)) return Fail(path + ": damaged entry " + inner);
        std::string target = *dest + "/" + inner;
        // The join above puts a slash in every target, so rfind finds one, and the folders are
        // made before the file is opened.
        if (!MakeDirs(target.substr(0, target.rfind('/')))) return Fail(target + ": cannot create folder");
        FILE* f = fopen(target.c_str(), "wb");
        if (!f) return Fail(target + ": cannot create");
        // An empty entry skips fwrite but still leaves an empty file behind.
        bool ok = bytes.empty() || fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
        if ((fclose(f) != 0) || !ok) return Fail(target + ": cannot write");
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const char* key = kGameKey;
    // `i` is the index of the command word, so argc - i counts the command and its arguments.
    // "qvpack --key K pack DIR ARCHIVE" has argc 6 and i 3, which leaves the 3 that pack asks for.
    int i = 1;
    if (argc > 2 && strcmp(argv[1], "--key") == 0) {
        key = argv[2];
        i = 3;
    }
    // With no command given this is empty, matches nothing below and ends in the usage message
    // with status 2; a failed command returns 1.
    std::string cmd = i < argc ? argv[i] : "";
    if (cmd == "pack" && argc - i == 3) return Pack(argv[i + 1], argv[i + 2], key);
    if (cmd == "list" && argc - i == 2) return ListOrExtract(argv[i + 1], key, nullptr);
    if (cmd == "extract" && argc - i == 3) {
        std::string dest = argv[i + 2];
        return ListOrExtract(argv[i + 1], key, &dest);
    }
    fprintf(stderr, "usage: qvpack [--key K] pack DIR ARCHIVE | list ARCHIVE | extract ARCHIVE DIR\n");
    return 2;
}
