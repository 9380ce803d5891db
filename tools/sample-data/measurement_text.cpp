// SPDX-License-Identifier: MIT
#include "measurement_text.h"

#include <algorithm>
#include <vector>

#include "random.h"

namespace chromaset::sample {
namespace {

// Builds a CGATS table whose size is known before its rows are written. measurementText works out
// how many rows fit the requested bytes, writes the header, enlarges the string once and fills the
// rows in place through a raw pointer. This works because putId and putFixed pad to fixed widths.
// Each row takes one draw from the seeded generator, which picks both a grid node and its noise,
// so equal arguments give equal text.
constexpr int kIdWidth = 8;
constexpr int kFieldWidth = 8;  // a blank and seven characters: "-128.00"
constexpr std::uint64_t kMinimumPatches = 24;

// Writes `hundredths` / 100 with two decimals, right-aligned in kFieldWidth characters.
char* putFixed(char* out, long hundredths) {
    // Digits are collected last to first and copied out in reverse: -5 collects 5, 0, the point, 0
    // and the minus, and comes out as three blanks and -0.05.
    char digits[16];
    int n = 0;
    const bool negative = hundredths < 0;
    unsigned long v = static_cast<unsigned long>(negative ? -hundredths : hundredths);
    for (int i = 0; i < 2; ++i) {
        digits[n++] = static_cast<char>('0' + v % 10);
        v /= 10;
    }
    digits[n++] = '.';
    do {
        digits[n++] = static_cast<char>('0' + v % 10);
        v /= 10;
    } while (v != 0);
    if (negative) {
        digits[n++] = '-';
    }
    // Longer text is not cut, so a value must fit the field or the row outgrows the length
    // measurementText reserved for it.
    for (int pad = kFieldWidth - n; pad > 0; --pad) {
        *out++ = ' ';
    }
    while (n > 0) {
        *out++ = digits[--n];
    }
    return out;
}

char* putId(char* out, std::uint64_t id) {
    char digits[24];
    int n = 0;
    do {
        digits[n++] = static_cast<char>('0' + id % 10);
        id /= 10;
    } while (id != 0);
    for (int pad = kIdWidth - n; pad > 0; --pad) {
        *out++ = ' ';
    }
    while (n > 0) {
        *out++ = digits[--n];
    }
    return out;
}

std::string header(DeviceSpace space, const std::string& descriptor, std::uint64_t patches) {
    const bool rgb = space == DeviceSpace::Rgb;
    std::string h = "CGATS.17\n";
    h += "ORIGINATOR\t\"Chromaset sample data\"\n";
    h += "DESCRIPTOR\t\"" + descriptor + "\"\n";
    h += "CREATED\t\"2025-11-03\"\n";
    h += "INSTRUMENTATION\t\"scanning photometer, D50, 2 degree observer\"\n";
    h += "MEASUREMENT_SOURCE\t\"Illumination=D50 ObserverAngle=2 WhiteBase=Abs Filter=UV\"\n";
    // The id, three or four device values and three Lab values; names and count must follow the
    // order in which measurementText writes a row.
    h += std::string("NUMBER_OF_FIELDS\t") + (rgb ? "7" : "8") + "\n";
    h += "BEGIN_DATA_FORMAT\n";
    h += rgb ? "SAMPLE_ID\tRGB_R\tRGB_G\tRGB_B\tLAB_L\tLAB_A\tLAB_B\n"
             : "SAMPLE_ID\tCMYK_C\tCMYK_M\tCMYK_Y\tCMYK_K\tLAB_L\tLAB_A\tLAB_B\n";
    h += "END_DATA_FORMAT\n";
    h += "NUMBER_OF_SETS\t" + std::to_string(patches) + "\n";
    h += "BEGIN_DATA\n";
    return h;
}

}  // namespace

std::string measurementText(const LookupTable& toLab, DeviceSpace space,
                            const std::string& descriptor, std::uint64_t bytes,
                            std::uint64_t seed) {
    const std::string footer = "END_DATA\n";
    // Must equal what the row loop writes, line feed included: three inputs give 8 + 8 * 6 + 1 =
    // 57 bytes, four give 65.
    const std::uint64_t lineLength = kIdWidth + kFieldWidth * (toLab.inputs + 3) + 1;
    // Measured with a patch count of one digit; the extra 8 leave room for counts of up to nine
    // digits.
    const std::uint64_t fixed = header(space, descriptor, 0).size() + footer.size() + 8;
    // The comparison keeps the unsigned subtraction from wrapping on a small budget; the minimum
    // then applies, even if the text exceeds `bytes`.
    const std::uint64_t patches =
        std::max(kMinimumPatches, bytes > fixed ? (bytes - fixed) / lineLength : 0);

    std::string text = header(space, descriptor, patches);
    const std::size_t start = text.size();
    text.resize(start + patches * lineLength);
    char* out = text.data() + start;

    Random random(seed);
    std::size_t nodes = 1;
    for (unsigned i = 0; i < toLab.inputs; ++i) {
        nodes *= toLab.gridPoints;
    }
    // Device values of the grid levels, in hundredths of 0..255 (RGB) or of percent (CMYK).
    const long deviceScale = space == DeviceSpace::Rgb ? 25500 : 10000;
    std::vector<long> levels(toLab.gridPoints);
    for (unsigned g = 0; g < toLab.gridPoints; ++g) {
        // Rounds to the nearest hundredth and needs at least two grid points. With 9 points in
        // RGB, level 1 is (25500 + 4) / 8 = 3188, written as 31.88.
        levels[g] = (deviceScale * g + (toLab.gridPoints - 1) / 2) / (toLab.gridPoints - 1);
    }
    for (std::uint64_t p = 0; p < patches; ++p) {
        const std::uint64_t draw = random.next();
        const std::size_t node = static_cast<std::size_t>(draw % nodes);
        out = putId(out, p + 1);
        std::size_t rest = node;
        long device[4] = {0, 0, 0, 0};
        // Splits the node number into one grid index per input, the last input varying fastest:
        // with 9 points and three inputs, node 100 gives the indexes 1, 2, 1.
        for (unsigned i = toLab.inputs; i-- > 0;) {
            device[i] = levels[rest % toLab.gridPoints];
            rest /= toLab.gridPoints;
        }
        for (unsigned i = 0; i < toLab.inputs; ++i) {
            out = putFixed(out, device[i]);
        }
        // Decode the version 4 Lab encoding in hundredths, plus noise of up to 0.31.
        const std::uint16_t* lab = &toLab.values[node * 3];
        const long noise = static_cast<long>((draw >> 40) & 0x3F) - 31;
        // `noise` runs from -31 to 32, so L moves by -0.15 to 0.16, a by at most 0.06 and b by at
        // most 0.04. An encoded L of 32768 gives 5000, which is 50.00 before noise.
        out = putFixed(out, (lab[0] * 10000L + 32767) / 65535 + noise / 2);
        out = putFixed(out, (lab[1] * 100L + 128) / 257 - 12800 + noise % 7);
        out = putFixed(out, (lab[2] * 100L + 128) / 257 - 12800 - noise % 5);
        *out++ = '\n';
    }
    text += footer;
    return text;
}

}  // namespace chromaset::sample
