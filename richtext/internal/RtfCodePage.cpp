#include "richtext/internal/RtfCodePage.h"

#include "base/Win1252.h"

#include <QStringDecoder>

#include <map>

namespace merlow::richtext {
namespace {

QByteArray CodePageName(int codePage) {
    switch (codePage) {
    case 437: return "IBM437";
    case 850: return "IBM850";
    case 932: return "Shift_JIS";
    case 936: return "GBK";
    case 949: return "windows-949";
    case 950: return "Big5";
    case 10000: return "macintosh";
    case 65001: return "UTF-8";
    default: return "windows-" + QByteArray::number(codePage);
    }
}

} // namespace

QString DecodeCodePage(QByteArrayView bytes, int codePage) {
    if (codePage != kRtfDefaultCodePage && codePage > 0 && codePage < 100000) {
        // One decoder per code page, made once: each document's text comes
        // in many short runs. A file naming code pages by the hundred gets
        // no more than a handful of decoders.
        thread_local std::map<int, QStringDecoder> decoders;
        auto it = decoders.find(codePage);
        if (it == decoders.end() && decoders.size() < 32)
            it = decoders.emplace(codePage, QStringDecoder(CodePageName(codePage).constData(),
                                                           QStringDecoder::Flag::Stateless)).first;
        if (it != decoders.end() && it->second.isValid())
            return it->second.decode(bytes);
    }
    return DecodeWin1252(QByteArray::fromRawData(bytes.data(), bytes.size()));
}

int CodePageOfCharset(int charset) {
    switch (charset) {
    case 77: return 10000;
    case 128: return 932;
    case 129: return 949;
    case 134: return 936;
    case 136: return 950;
    case 161: return 1253;
    case 162: return 1254;
    case 163: return 1258;
    case 177: return 1255;
    case 178: return 1256;
    case 186: return 1257;
    case 204: return 1251;
    case 222: return 874;
    case 238: return 1250;
    case 254: return 437;
    default: return 0; // 0 ANSI, 1 default, 2 symbol and the rest: the document's own
    }
}

} // namespace merlow::richtext
