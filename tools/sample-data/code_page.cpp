// SPDX-License-Identifier: MIT
#include "code_page.h"

#include <unicode/ucnv.h>
#include <unicode/ucnv_err.h>

#include <memory>
#include <stdexcept>

namespace chromaset::sample {
namespace {

// ICU's own names for the Windows tables, so that no alias is ambiguous.
const char* converterName(int codePage) {
    // Code pages other than these two throw here, before ICU is asked to open anything.
    switch (codePage) {
        case 1252:
            return "ibm-5348_P100-1997";
        case 932:
            return "ibm-943_P15A-2003";
        default:
            throw std::invalid_argument("no converter for code page " + std::to_string(codePage));
    }
}

// Lets unique_ptr close a converter on each way out of encodeCodePage, the throwing ones included.
struct ConverterCloser {
    void operator()(UConverter* c) const { ucnv_close(c); }
};

}  // namespace

std::string encodeCodePage(std::string_view utf8, int codePage) {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<UConverter, ConverterCloser> target(
        ucnv_open(converterName(codePage), &status));
    std::unique_ptr<UConverter, ConverterCloser> source(ucnv_open("UTF-8", &status));
    // One check covers both opens: ICU functions return at once when status already holds a
    // failure, so an error from the first open survives the second.
    if (U_FAILURE(status)) {
        throw std::runtime_error(std::string("ICU converter: ") + u_errorName(status));
    }
    // By default ICU writes a substitute and goes on; the stop callbacks turn an unmappable
    // character or malformed UTF-8 into a failure status instead.
    ucnv_setFromUCallBack(target.get(), UCNV_FROM_U_CALLBACK_STOP, nullptr, nullptr, nullptr,
                          &status);
    ucnv_setToUCallBack(source.get(), UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
    // Ample room: a one-byte UTF-8 character gives one byte and a longer one at most two, so 100
    // bytes of input need no more than 100 of the 216.
    std::string out(utf8.size() * 2 + 16, '\0');
    char* to = out.data();
    const char* from = utf8.data();
    ucnv_convertEx(target.get(), source.get(), &to, out.data() + out.size(), &from,
                   utf8.data() + utf8.size(), nullptr, nullptr, nullptr, nullptr, true, true,
                   &status);
    if (U_FAILURE(status)) {
        throw std::runtime_error("text has no form in code page " + std::to_string(codePage) +
                                 ": " + std::string(utf8));
    }
    out.resize(static_cast<std::size_t>(to - out.data()));
    return out;
}

}  // namespace chromaset::sample
