// Any contents or index text from a help file.
#include "help/UChmFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QList<merlow::HelpEntry> entries =
        merlow::ParseSitemap(QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
    for (const merlow::HelpEntry& e : entries)
        if (e.Depth < 0 || e.Name.isEmpty())
            __builtin_trap();
    return 0;
}
