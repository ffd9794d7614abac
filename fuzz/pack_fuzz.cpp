// Feeds arbitrary bytes to the resource pack readers, in memory and as a file, walking and
// reading every entry they accept.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/pack_file.h"

namespace {

void Exercise(PackFile& pack, size_t size) {
    if (!pack.IsOpen()) return;
    PackDirEntry e;
    pack.Reset();
    do {
        pack.Current(&e);
        if (uint64_t(e.offset) + e.length > size) abort();
    } while (pack.Next(0));
    pack.Reset();
    while (pack.Next(ExtensionHash(".png"))) pack.Current(&e);
    uint8_t buf[64];
    for (uint32_t i = 0; i <= pack.EntryCount(); ++i) {
        auto bytes = pack.ReadNew(i);
        if (bytes && bytes->size() != pack.Entry(i)->length) abort();
        pack.ReadInto(i, buf, sizeof buf);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    MemoryPack memory(data, size);
    Exercise(memory, size);

    static int fd = memfd_create("pack", 0);
    if (fd < 0) return 0;
    if (ftruncate(fd, 0) != 0 || pwrite(fd, data, size, 0) != ssize_t(size)) return 0;
    PackFile file("/proc/self/fd/" + std::to_string(fd));
    Exercise(file, size);
    return 0;
}
