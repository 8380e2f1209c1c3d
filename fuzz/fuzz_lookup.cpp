// The archive layer's path lookup: arbitrary paths (any bytes, any separators,
// any number of "..") resolved against an archive of a few folders.
#include <unistd.h>

#include <cstdint>
#include <string>

#include "archive/archive.h"
#include "core/core.h"
#include "fuzz_io.h"
#include "writer.h"

namespace {

// Looks up each input as a path, bare and then under data/res/, through a layer built on the first
// call and kept for all later ones. Handles are therefore closed within each call. Each file in
// the small archive holds its own name as content, so a successful open has bytes to read.
qvpack::Node Entry(const std::string& name, bool directory, std::vector<qvpack::Node> children = {}) {
    qvpack::Node n;
    n.name = name;
    n.directory = directory;
    n.children = std::move(children);
    if (!directory) n.data.assign(name.begin(), name.end());
    return n;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static archive::Layer* layer = [] {
        const std::string dir = fuzzio::ScratchDir();
        fuzzio::MakeDirs(dir + "/data/res");
        // One name has 0x5c, the backslash, as its second byte. Its literal is split because the
        // hex escape would otherwise take in the following a.
        auto root = Entry("", true,
                          {Entry("game", true, {Entry("stg0.txt", false), Entry("ed.jpg", false)}),
                           Entry("system", true,
                                 {Entry("back.jpg", false), Entry("\x83\x5c"
                                                                  "a",
                                                                  false)}),
                           Entry("mirel.mrl", false)});
        auto bytes = qvpack::BuildArchive(root, core::kArchiveKey);
        fuzzio::WriteWhole(dir + "/data/res.qv", bytes.data(), bytes.size());
        // The paths are relative, so data/res must resolve from the scratch folder.
        if (chdir(dir.c_str()) != 0) return static_cast<archive::Layer*>(nullptr);
        auto* l = new archive::Layer;
        l->SetEnabled(true);
        l->SetExtension("qv");
        l->SetKeyString(core::kArchiveKey);
        return l;
    }();
    if (!layer) return 0;
    std::string path(reinterpret_cast<const char*>(data), size);
    // Cuts at the first zero byte, so Normalise sees the same path as Open, which gets a C string.
    path = path.substr(0, path.find('\0'));
    archive::Layer::Normalise("/work/x", path);
    int h = layer->Open(path.c_str());
    if (h) {
        char buf[64];
        while (!layer->Eof(h) && layer->Read(h, buf, sizeof buf) > 0) {}
        layer->Seek(h, -3, 2);
        layer->Tell(h);
        layer->Close(h);
    }
    const std::string prefixed = "data/res/" + path;
    h = layer->Open(prefixed.c_str());
    if (h) layer->Close(h);
    return 0;
}
