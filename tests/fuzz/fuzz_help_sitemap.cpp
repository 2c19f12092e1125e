// Any contents or index text from a help file.
#include "help/ChmFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QList<merlow::help::HelpEntry> entries =
        merlow::help::ParseSitemap(QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
    for (const merlow::help::HelpEntry& e : entries)
        if (e.Depth < 0 || e.Name.isEmpty())
            __builtin_trap();
    return 0;
}
