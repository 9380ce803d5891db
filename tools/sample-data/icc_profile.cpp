// SPDX-License-Identifier: MIT
#include "icc_profile.h"

#include <lcms2.h>

#include <cstring>
#include <stdexcept>

#include "device_model.h"
#include "measurement_text.h"

namespace chromaset::sample {
namespace {

// Builds ICC profiles in memory with LittleCMS and returns them as bytes. A printer profile takes
// its lookup tables from the device model, writes them once and links them for the other intents,
// then is filled up towards a requested size with measurement text. The colour-space profiles come
// from LittleCMS's own constructors, except the CMYK ones, which go through the printer path with
// two offset papers. Each ends in the same save step, which fixes the creation date so that equal
// input gives equal bytes.
constexpr cmsTagSignature kCharTarget = cmsSigCharTargetTag;
// The sample data is ours, under the same MIT licence as the program.
const char kCopyright[] = "Copyright The Chromaset developers; MIT licence, as Chromaset";
const char kMaker[] = "Corvane";

// Owns a profile handle.
struct Profile {
    // Throwing here means the destructor does not run, so a null handle is never closed. Copying
    // is deleted because two owners would close one handle twice.
    explicit Profile(cmsHPROFILE h) : handle(h) {
        if (handle == nullptr) {
            throw std::runtime_error("LittleCMS could not create a profile");
        }
    }
    ~Profile() { cmsCloseProfile(handle); }
    Profile(const Profile&) = delete;
    Profile& operator=(const Profile&) = delete;
    cmsHPROFILE handle;
};

void writeText(cmsHPROFILE h, cmsTagSignature sig, const std::string& text) {
    cmsMLU* mlu = cmsMLUalloc(nullptr, 1);
    cmsMLUsetASCII(mlu, "en", "US", text.c_str());
    // The tag is copied into the profile, so the text object is freed on both outcomes, before the
    // throw.
    const bool ok = cmsWriteTag(h, sig, mlu);
    cmsMLUfree(mlu);
    if (!ok) {
        throw std::runtime_error("LittleCMS could not write a text tag");
    }
}

void describe(cmsHPROFILE h, const std::string& description) {
    writeText(h, cmsSigProfileDescriptionTag, description);
    writeText(h, cmsSigCopyrightTag, kCopyright);
}

// Curves, table, curves: the form LittleCMS stores as lutAtoBType / lutBtoAType.
void writeLookup(cmsHPROFILE h, cmsTagSignature sig, const LookupTable& table) {
    // A null curve list makes identity curves, so the table alone does the conversion. The
    // pipeline owns the stages inserted into it, and freeing it frees them too.
    cmsPipeline* pipe = cmsPipelineAlloc(nullptr, table.inputs, table.outputs);
    cmsPipelineInsertStage(pipe, cmsAT_END,
                           cmsStageAllocToneCurves(nullptr, table.inputs, nullptr));
    // LittleCMS reads gridPoints^inputs * outputs values from this pointer without knowing the
    // vector's length, so the table's counts must match its values.
    cmsPipelineInsertStage(pipe, cmsAT_END,
                           cmsStageAllocCLut16bit(nullptr, table.gridPoints, table.inputs,
                                                  table.outputs, table.values.data()));
    cmsPipelineInsertStage(pipe, cmsAT_END,
                           cmsStageAllocToneCurves(nullptr, table.outputs, nullptr));
    const bool ok = cmsWriteTag(h, sig, pipe);
    cmsPipelineFree(pipe);
    if (!ok) {
        throw std::runtime_error("LittleCMS could not write a lookup table");
    }
}

void putWord(unsigned char* at, unsigned value) {
    // ICC numbers are big-endian: 2025 is stored as 0x07, 0xE9.
    at[0] = static_cast<unsigned char>(value >> 8);
    at[1] = static_cast<unsigned char>(value & 0xFF);
}

// The profile's bytes, with a fixed creation date so that a seed always gives the same bytes.
Bytes save(cmsHPROFILE h, std::uint64_t sizeHint) {
    // The hint only saves retries. With 0 the first try has 65,536 bytes.
    Bytes out(static_cast<std::size_t>(sizeHint) + 65536);
    for (;;) {
        cmsIOHANDLER* io = cmsOpenIOhandlerFromMem(nullptr, out.data(),
                                                   static_cast<cmsUInt32Number>(out.size()), "w");
        const cmsUInt32Number used = io == nullptr ? 0 : cmsSaveProfileToIOhandler(h, io);
        if (io != nullptr) {
            cmsCloseIOhandler(io);
        }
        // Zero means the save failed. A full buffer is assumed to be the cause, so the size
        // doubles and the save runs again until the limit below.
        if (used > 0 && used <= out.size()) {
            out.resize(used);
            break;
        }
        if (out.size() > (1ULL << 31)) {
            throw std::runtime_error("LittleCMS could not save a profile");
        }
        out.resize(out.size() * 2);
    }
    // Header bytes 24 to 35: creation date and time, 2025-11-03 09:30:00.
    const unsigned date[6] = {2025, 11, 3, 9, 30, 0};
    // Patched in the finished bytes because LittleCMS stamps a new profile with the current time.
    // Each of the six fields is a 16-bit word, so the last starts at byte 34.
    for (int i = 0; i < 6; ++i) {
        putWord(&out[24 + 2 * static_cast<std::size_t>(i)], date[i]);
    }
    return out;
}

cmsCIEXYZ mediaWhite(const Media& media) {
    // The b of -1.5 matches the cast onPaper gives to a neutral white, so this tag and the AToB
    // table agree on it.
    const cmsCIELab lab = {media.whiteL, 0.2, -1.5};
    cmsCIEXYZ xyz;
    cmsLab2XYZ(cmsD50_XYZ(), &xyz, &lab);
    return xyz;
}

}  // namespace

PrinterProfile printerProfile(const PrinterProfileRequest& request) {
    // withShadowShift returns a copy, so print modes with different shifts can start from the same
    // cached tables.
    const DeviceTables tables = withShadowShift(deviceTables(request.space, request.media),
                                                request.space, request.shadowShift);
    Profile profile(cmsCreateProfilePlaceholder(nullptr));
    cmsHPROFILE h = profile.handle;
    cmsSetProfileVersion(h, 4.3);
    cmsSetDeviceClass(h, cmsSigOutputClass);
    cmsSetColorSpace(h, request.space == DeviceSpace::Rgb ? cmsSigRgbData : cmsSigCmykData);
    cmsSetPCS(h, cmsSigLabData);
    cmsSetHeaderRenderingIntent(h, INTENT_PERCEPTUAL);
    cmsSetHeaderManufacturer(h, 0x4352564EU);  // "CRVN"
    describe(h, request.description);
    writeText(h, cmsSigDeviceMfgDescTag, kMaker);
    writeText(h, cmsSigDeviceModelDescTag, request.modelName);
    const cmsCIEXYZ white = mediaWhite(request.media);
    cmsWriteTag(h, cmsSigMediaWhitePointTag, &white);
    writeLookup(h, cmsSigAToB0Tag, tables.toLab);
    writeLookup(h, cmsSigBToA0Tag, tables.fromLab);
    // The perceptual tables also serve the colorimetric and saturation intents. A link stores only
    // a directory entry to the same data, so the large tables are in the file once.
    for (auto [linked, to] :
         {std::pair{cmsSigAToB1Tag, cmsSigAToB0Tag}, std::pair{cmsSigAToB2Tag, cmsSigAToB0Tag},
          std::pair{cmsSigBToA1Tag, cmsSigBToA0Tag}, std::pair{cmsSigBToA2Tag, cmsSigBToA0Tag}}) {
        cmsLinkTag(h, linked, to);
    }

    // What the profile weighs without its measurement data, to size that data.
    std::uint64_t base = request.baseBytes;
    // Must run before the measurement tag is written, or its size would count as part of the base.
    // A null buffer makes LittleCMS report the size without storing the bytes.
    if (base == 0) {
        cmsUInt32Number measured = 0;
        cmsSaveProfileToMem(h, nullptr, &measured);
        base = measured;
    }
    const std::uint64_t tagOverhead = 12 + 8 + 1 + 3;  // directory entry, type header, NUL, pad
    // The comparison keeps the unsigned subtraction from wrapping. With base 500,000 and target
    // 800,000 the room is 299,976; a target at or below base plus 24 gives 0.
    const std::uint64_t room =
        request.targetBytes > base + tagOverhead ? request.targetBytes - base - tagOverhead : 0;
    const std::string text =
        measurementText(tables.toLab, request.space, request.description, room, request.seed);
    // textType: signature "text", four reserved bytes, the text and its NUL.
    Bytes tag(8 + text.size() + 1, 0);
    std::memcpy(tag.data(), "text", 4);
    std::memcpy(tag.data() + 8, text.data(), text.size());
    if (!cmsWriteRawTag(h, kCharTarget, tag.data(), static_cast<cmsUInt32Number>(tag.size()))) {
        throw std::runtime_error("LittleCMS could not write the characterization data");
    }
    // The base goes back to the caller, who can pass it as baseBytes for the next profile of the
    // same kind and save the measuring pass.
    return {save(h, base + tag.size()), base};
}

// A name other than the three known ones gives an empty list, not an error.
std::vector<NamedProfile> colourSpaceProfiles(const std::string& space) {
    std::vector<NamedProfile> out;
    cmsCIExyY d65;
    cmsWhitePointFromTemp(&d65, 6504);
    const cmsCIExyY d50 = {0.3457, 0.3585, 1.0};
    if (space == "RGB") {
        {
            Profile p(cmsCreate_sRGBProfile());
            describe(p.handle, "sRGB Display");
            out.push_back({"sRGB Display.icc", save(p.handle, 0)});
        }
        struct Rgb {
            const char* name;
            cmsCIExyYTRIPLE primaries;
            double gamma;
            cmsCIExyY white;
        };
        const Rgb spaces[] = {
            {"Studio RGB", {{0.64, 0.33, 1}, {0.21, 0.71, 1}, {0.15, 0.06, 1}}, 2.2, d65},
            {"Wide Gamut RGB",
             {{0.7347, 0.2653, 1}, {0.1152, 0.8264, 1}, {0.1566, 0.0177, 1}},
             2.2,
             d50},
            {"Print RGB 1.8", {{0.63, 0.34, 1}, {0.295, 0.605, 1}, {0.155, 0.077, 1}}, 1.8, d50},
        };
        for (const auto& s : spaces) {
            cmsToneCurve* g = cmsBuildGamma(nullptr, s.gamma);
            cmsToneCurve* curves[3] = {g, g, g};
            Profile p(cmsCreateRGBProfile(&s.white, &s.primaries, curves));
            // Freed once for all three channels; the profile has its own copy.
            cmsFreeToneCurve(g);
            describe(p.handle, s.name);
            out.push_back({std::string(s.name) + ".icc", save(p.handle, 0)});
        }
    } else if (space == "CMYK") {
        const Media coated = {"Coated Offset", "proofing", false, 95.0, 9.0, 0.85};
        const Media uncoated = {"Uncoated Offset", "proofing", true, 93.0, 22.0, 0.62};
        for (const Media& m : {coated, uncoated}) {
            PrinterProfileRequest r;
            r.description = m.name + " CMYK";
            r.modelName = "Offset press";
            r.space = DeviceSpace::Cmyk;
            r.media = m;
            // A target of 0 leaves no room for padding, so measurementText is asked for 0 bytes.
            r.targetBytes = 0;
            // Gives the two papers different seeds: coated, with white 95, gets 11 and uncoated,
            // with 93, gets 12.
            r.seed = m.whiteL > 94 ? 11 : 12;
            out.push_back({r.description + ".icc", printerProfile(r).bytes});
        }
    } else if (space == "Gray") {
        for (double gamma : {2.2, 1.8}) {
            cmsToneCurve* g = cmsBuildGamma(nullptr, gamma);
            Profile p(cmsCreateGrayProfile(&d50, g));
            cmsFreeToneCurve(g);
            // Picks between two fixed names, so a third gamma in the list would need its own name
            // here or its file name would repeat.
            const std::string name = gamma > 2 ? "Gray Gamma 2.2" : "Gray Gamma 1.8";
            describe(p.handle, name);
            out.push_back({name + ".icc", save(p.handle, 0)});
        }
    }
    return out;
}

}  // namespace chromaset::sample
