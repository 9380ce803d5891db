// SPDX-License-Identifier: MIT
#include "device_model.h"

#include <lcms2.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <mutex>
#include <stdexcept>
#include <string>

namespace chromaset::sample {
namespace {

// Computes the two lookup tables that tie a printer's device values to Lab on a given paper. Both
// kinds of device walk a regular grid: the forward table takes device nodes through a colour model
// and then onto the paper's range, and the inverse table takes Lab nodes off the paper and back
// through the model. RGB devices use LittleCMS transforms as the model, CMYK devices a small ink
// model computed here. Results are kept in a cache under a lock, and a print mode's darker variant
// is made from a copy, so the cached tables stay unchanged.
constexpr unsigned kRgbGrid = 17;
// The node count grows with the fourth power for four inks: 9 points give 6,561 nodes, where 17
// would give 83,521.
constexpr unsigned kCmykForwardGrid = 9;
constexpr unsigned kCmykInverseGrid = 17;

double clamp01(double v) {
    return std::clamp(v, 0.0, 1.0);
}
std::uint16_t toWord(double v) {
    // Clamping comes before the scaling, so a value outside the range lands on 0 or 65535 and
    // cannot wrap in the cast. 0.5 becomes 32768.
    return static_cast<std::uint16_t>(std::lround(clamp01(v) * 65535.0));
}

// The paper limits the lightness range and the chroma of what prints on it.
cmsCIELab onPaper(cmsCIELab lab, const Media& media) {
    // Maps L* 0 to the paper's black and 100 to its white: with black 9 and white 95, L* 50
    // becomes 52.
    lab.L = media.blackL + (media.whiteL - media.blackL) * lab.L / 100.0;
    lab.a *= media.chroma;
    lab.b = lab.b * media.chroma - 1.5;  // a slight blue cast from optical brighteners
    return lab;
}
cmsCIELab offPaper(cmsCIELab lab, const Media& media) {
    // Undoes onPaper. Lightness the paper cannot reach is clamped to its black or white; a and b
    // are not clamped. The paper's white and black must differ and its chroma must not be zero, as
    // both are divisors.
    lab.L = std::clamp((lab.L - media.blackL) * 100.0 / (media.whiteL - media.blackL), 0.0, 100.0);
    lab.a /= media.chroma;
    lab.b = (lab.b + 1.5) / media.chroma;
    return lab;
}

// Every grid node's input values in [0, 1], in table order.
std::vector<double> gridInputs(unsigned grid, unsigned inputs) {
    std::size_t count = 1;
    for (unsigned i = 0; i < inputs; ++i) {
        count *= grid;
    }
    std::vector<double> out(count * inputs);
    for (std::size_t n = 0; n < count; ++n) {
        std::size_t rest = n;
        for (unsigned i = inputs; i-- > 0;) {
            // Reads n as a number in base `grid`, last digit first, so the last channel varies
            // fastest as LookupTable requires. With 17 points and 3 inputs, n = 290 has the digits
            // 1, 0, 1 and gives 1/16, 0, 1/16. A grid needs at least 2 points, or the divisor is
            // zero.
            out[n * inputs + i] = static_cast<double>(rest % grid) / (grid - 1);
            rest /= grid;
        }
    }
    return out;
}

// Lab grid nodes decoded from their ICC version 4 encoding.
std::vector<cmsCIELab> labGrid(unsigned grid) {
    const auto inputs = gridInputs(grid, 3);
    std::vector<cmsCIELab> out(inputs.size() / 3);
    for (std::size_t n = 0; n < out.size(); ++n) {
        // Going through 16-bit words puts the nodes where a reader of the table will look them up.
        // In this encoding a = b = 0 is not at the middle: 0.5 becomes word 32768, which decodes
        // to about -0.498.
        const std::array<cmsUInt16Number, 3> w = {toWord(inputs[3 * n]), toWord(inputs[3 * n + 1]),
                                                  toWord(inputs[3 * n + 2])};
        cmsLabEncoded2Float(&out[n], w.data());
    }
    return out;
}

void appendLab(std::vector<std::uint16_t>& values, const cmsCIELab& lab) {
    std::array<cmsUInt16Number, 3> w{};
    cmsFloat2LabEncoded(w.data(), &lab);
    values.insert(values.end(), w.begin(), w.end());
}

// A photo printer driven with RGB: its colours as an RGB space a little wider than a
// display's, converted with LittleCMS.
DeviceTables rgbTables(const Media& media) {
    cmsCIExyY white;
    cmsWhitePointFromTemp(&white, 6504);
    const cmsCIExyYTRIPLE primaries = {
        {0.670, 0.320, 1.0}, {0.220, 0.700, 1.0}, {0.145, 0.055, 1.0}};
    cmsToneCurve* gamma = cmsBuildGamma(nullptr, 2.2);
    cmsToneCurve* curves[3] = {gamma, gamma, gamma};
    cmsHPROFILE rgb = cmsCreateRGBProfile(&white, &primaries, curves);
    // The profile holds its own copy of the curve, so the one handle shared by all three channels
    // is freed once, here.
    cmsFreeToneCurve(gamma);
    cmsHPROFILE lab = cmsCreateLab4Profile(nullptr);
    cmsHTRANSFORM toLab = cmsCreateTransform(rgb, TYPE_RGB_DBL, lab, TYPE_Lab_DBL,
                                             INTENT_RELATIVE_COLORIMETRIC, cmsFLAGS_NOCACHE);
    cmsHTRANSFORM fromLab = cmsCreateTransform(lab, TYPE_Lab_DBL, rgb, TYPE_RGB_DBL,
                                               INTENT_RELATIVE_COLORIMETRIC, cmsFLAGS_NOCACHE);
    // A finished transform no longer needs the profiles it was made from.
    cmsCloseProfile(rgb);
    cmsCloseProfile(lab);
    if (toLab == nullptr || fromLab == nullptr) {
        throw std::runtime_error("LittleCMS could not make the printer's colour transforms");
    }

    DeviceTables tables;
    {
        const auto inputs = gridInputs(kRgbGrid, 3);
        std::vector<cmsCIELab> labs(inputs.size() / 3);
        // Doubles go in and come out: RGB in 0 to 1, and cmsCIELab is three doubles in a row,
        // which is the layout TYPE_Lab_DBL describes.
        cmsDoTransform(toLab, inputs.data(), labs.data(),
                       static_cast<cmsUInt32Number>(labs.size()));
        tables.toLab = {kRgbGrid, 3, 3, {}};
        tables.toLab.values.reserve(inputs.size());
        for (const auto& l : labs) {
            appendLab(tables.toLab.values, onPaper(l, media));
        }
    }
    {
        auto labs = labGrid(kRgbGrid);
        for (auto& l : labs) {
            // Must come before the transform, which knows only the ideal RGB space and nothing of
            // the paper's narrower range.
            l = offPaper(l, media);
        }
        std::vector<double> rgbs(labs.size() * 3);
        cmsDoTransform(fromLab, labs.data(), rgbs.data(),
                       static_cast<cmsUInt32Number>(labs.size()));
        tables.fromLab = {kRgbGrid, 3, 3, {}};
        tables.fromLab.values.reserve(rgbs.size());
        for (double v : rgbs) {
            // Lab nodes outside the RGB space can give values below 0 or above 1; toWord pins them
            // to the nearest end.
            tables.fromLab.values.push_back(toWord(v));
        }
    }
    cmsDeleteTransform(toLab);
    cmsDeleteTransform(fromLab);
    return tables;
}

// A subtractive model of four inks with unwanted absorptions and dot gain.
constexpr double kDotGain = 1.35;
// Rows are inks in the order cyan, magenta, yellow; columns are the red, green and blue light each
// one absorbs.
const std::array<std::array<double, 3>, 3> kInkAbsorption = {{
    {0.95, 0.25, 0.10},  // cyan absorbs red, some green and blue
    {0.10, 0.92, 0.20},  // magenta
    {0.02, 0.08, 0.90},  // yellow
}};
// Linear RGB (D50 adapted) to XYZ.
const std::array<std::array<double, 3>, 3> kRgbToXyz = {{
    {0.4361, 0.3851, 0.1431},
    {0.2225, 0.7169, 0.0606},
    {0.0139, 0.0971, 0.7141},
}};

cmsCIELab cmykToLab(double c, double m, double y, double k) {
    // Dot gain makes an ink cover more than was asked for: 0.5 becomes 1 - 0.5^1.35, about 0.61,
    // while 0 and 1 stay as they are.
    const std::array<double, 3> ink = {1 - std::pow(1 - c, kDotGain), 1 - std::pow(1 - m, kDotGain),
                                       1 - std::pow(1 - y, kDotGain)};
    // Full black still lets 3% of the light through, so the model never reaches zero light by
    // black ink alone.
    const double black = 1 - 0.97 * (1 - std::pow(1 - k, kDotGain));
    std::array<double, 3> rgb{};
    for (int ch = 0; ch < 3; ++ch) {
        double r = black;
        for (int i = 0; i < 3; ++i) {
            // Each ink passes on a share of the light left by the others, so the shares multiply.
            // Full cyan alone leaves red 0.05, green 0.75 and blue 0.90.
            r *= 1 - kInkAbsorption[i][ch] * ink[i];
        }
        rgb[ch] = r;
    }
    cmsCIEXYZ xyz = {0, 0, 0};
    xyz.X = kRgbToXyz[0][0] * rgb[0] + kRgbToXyz[0][1] * rgb[1] + kRgbToXyz[0][2] * rgb[2];
    xyz.Y = kRgbToXyz[1][0] * rgb[0] + kRgbToXyz[1][1] * rgb[1] + kRgbToXyz[1][2] * rgb[2];
    xyz.Z = kRgbToXyz[2][0] * rgb[0] + kRgbToXyz[2][1] * rgb[1] + kRgbToXyz[2][2] * rgb[2];
    cmsCIELab lab;
    cmsXYZ2Lab(cmsD50_XYZ(), &lab, &xyz);
    return lab;
}

// The inverse, approximately: the ink amounts that take the light away, with gray component
// replacement by black.
std::array<double, 4> labToCmyk(const cmsCIELab& lab) {
    cmsCIEXYZ xyz;
    cmsLab2XYZ(cmsD50_XYZ(), &xyz, &lab);
    // XYZ to linear RGB: the inverse of kRgbToXyz.
    const double r = 3.1339 * xyz.X - 1.6169 * xyz.Y - 0.4906 * xyz.Z;
    const double g = -0.9788 * xyz.X + 1.9161 * xyz.Y + 0.0335 * xyz.Z;
    const double b = 0.0720 * xyz.X - 0.2290 * xyz.Y + 1.4057 * xyz.Z;
    // Treats each ink as absorbing just its own complement; the side absorptions in kInkAbsorption
    // are not undone, which is one reason the inverse is approximate.
    std::array<double, 3> cmy = {1 - clamp01(r), 1 - clamp01(g), 1 - clamp01(b)};
    const double gray = std::min({cmy[0], cmy[1], cmy[2]});
    // Black starts where the gray shared by the three inks passes 0.35 and is full at 1. A gray of
    // 0.675 gives k = 0.5.
    const double k = clamp01((gray - 0.35) / 0.65);
    std::array<double, 4> out{};
    for (int i = 0; i < 3; ++i) {
        // Takes out the part of the gray that black now covers and rescales the rest. With all
        // three at 0.675 and k = 0.5, 0.27 is removed and each ink becomes 0.405 / 0.73, about
        // 0.555.
        const double ink = clamp01((cmy[i] - 0.8 * k * gray) / (1 - 0.8 * k * gray + 1e-9));
        // Inverts the dot gain of cmykToLab, so less ink is asked for than should show: 0.555
        // becomes about 0.45.
        out[i] = 1 - std::pow(1 - ink, 1 / kDotGain);
    }
    out[3] = 1 - std::pow(1 - k, 1 / kDotGain);
    return out;
}

DeviceTables cmykTables(const Media& media) {
    DeviceTables tables;
    const auto inputs = gridInputs(kCmykForwardGrid, 4);
    tables.toLab = {kCmykForwardGrid, 4, 3, {}};
    tables.toLab.values.reserve(inputs.size() / 4 * 3);
    for (std::size_t n = 0; n < inputs.size(); n += 4) {
        const auto lab = cmykToLab(inputs[n], inputs[n + 1], inputs[n + 2], inputs[n + 3]);
        appendLab(tables.toLab.values, onPaper(lab, media));
    }
    // Three Lab inputs but four ink outputs, so this table holds 4 values per node where toLab
    // holds 3.
    tables.fromLab = {kCmykInverseGrid, 3, 4, {}};
    for (const auto& node : labGrid(kCmykInverseGrid)) {
        for (double v : labToCmyk(offPaper(node, media))) {
            tables.fromLab.values.push_back(toWord(v));
        }
    }
    return tables;
}

}  // namespace

const DeviceTables& deviceTables(DeviceSpace space, const Media& media) {
    static std::mutex lock;
    static std::map<std::pair<int, std::string>, DeviceTables> cache;
    // Held while the tables are computed, so a second thread asking for the same paper waits and
    // then finds them in the cache.
    const std::lock_guard<std::mutex> hold(lock);
    // Only the kind of device and the paper's name form the key: two papers with one name but
    // different values would share the first one's tables.
    const auto key = std::make_pair(static_cast<int>(space), media.name);
    auto found = cache.find(key);
    if (found == cache.end()) {
        found = cache.emplace(key, space == DeviceSpace::Rgb ? rgbTables(media) : cmykTables(media))
                    .first;
    }
    // The reference stays valid after the lock is released, because std::map does not move its
    // entries and none is erased here.
    return found->second;
}

DeviceTables withShadowShift(const DeviceTables& base, DeviceSpace space, double shift) {
    DeviceTables out = base;
    // The shift as a 16.16 fixed-point fraction: 0.05 becomes 3277. It must lie in 0 to 1; a
    // negative one would wrap, and a larger one could overflow the 32-bit products below.
    const auto s = static_cast<std::uint32_t>(std::lround(shift * 65536.0));
    if (s == 0) {
        return out;
    }
    // Encoded lightness: 0 is black, 65535 is L* 100; white stays, darker tones go darker.
    for (std::size_t i = 0; i < out.toLab.values.size(); i += 3) {
        const std::uint32_t l = out.toLab.values[i];
        // The drop is in proportion to the distance from white. With s = 3277, lightness 32768
        // loses 1638 and becomes 31130, and white loses nothing.
        const std::uint32_t darker = ((65535U - l) * s) >> 16;
        out.toLab.values[i] = static_cast<std::uint16_t>(l > darker ? l - darker : 0);
    }
    // Less ink: RGB device values towards 65535 (white), CMYK ones towards 0.
    const std::uint32_t keep = 65536U - s / 2;
    for (auto& v : out.fromLab.values) {
        const std::uint32_t d = v;
        v = static_cast<std::uint16_t>(
            space == DeviceSpace::Rgb ? 65535U - (((65535U - d) * keep) >> 16) : (d * keep) >> 16);
    }
    return out;
}

}  // namespace chromaset::sample
