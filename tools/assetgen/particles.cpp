// Particle files: property lists in the common particle format, from a few presets.
#include <charconv>
#include <cmath>
#include <cstdio>
#include <algorithm>
#include <optional>
#include <zlib.h>

#include "assetgen.h"

namespace assetgen {
namespace {

// One value of a property list: a number (written as integer or real) or a string.
struct Value {
    // The tag decides which of the two fields below counts, how makeParticles prints the entry,
    // and whether applyOverrides may change it: an Integer takes whole numbers, a String is
    // refused.
    enum class Type { Integer, Real, String };
    Type type;
    // Holds both Integer and Real values, so set and applyOverrides can assign it without looking
    // at the tag; it stays 0 for a String.
    double number = 0;
    std::string text;
};

Value integer(double v) { return {Value::Type::Integer, v, {}}; }
Value real(double v) { return {Value::Type::Real, v, {}}; }

using Plist = std::vector<std::pair<std::string, Value>>;

// Blend factors by their OpenGL numbers: source alpha, one minus source alpha, and one. With
// kAdditiveDest overlapping particles add up and brighten; with kAlphaDest they cover what is
// behind them.
constexpr int kAlphaSource = 770, kAlphaDest = 771, kAdditiveDest = 1;

// Channels run from 0 to 1. The same struct also carries variances, where each field is the spread
// around a base channel.
struct Colour { double r, g, b, a; };

struct Preset {
    // Null once an override names an image file, which tells makeParticles to embed no texture.
    const char* texture;  // "dot", "star" or "bar"
    Plist values;
};

// The keys every preset writes, in the order the files list them.
Plist basePlist(int maxParticles, double duration, double lifespan, double lifespanVar, int blendDest) {
    // This list also defines which keys exist: set skips a key that is not here and applyOverrides
    // rejects it, so a new property must be added here first. configName stays empty until
    // makeParticles fills it in.
    return {
        {"configName", {Value::Type::String, 0, ""}},
        {"emitterType", integer(0)},
        {"maxParticles", integer(maxParticles)},
        {"duration", real(duration)},
        {"particleLifespan", real(lifespan)},
        {"particleLifespanVariance", real(lifespanVar)},
        {"angle", real(90)}, {"angleVariance", real(0)},
        {"speed", real(0)}, {"speedVariance", real(0)},
        {"gravityx", real(0)}, {"gravityy", real(0)},
        {"radialAcceleration", real(0)}, {"radialAccelVariance", real(0)},
        {"tangentialAcceleration", real(0)}, {"tangentialAccelVariance", real(0)},
        {"sourcePositionx", real(0)}, {"sourcePositiony", real(0)},
        {"sourcePositionVariancex", real(0)}, {"sourcePositionVariancey", real(0)},
        {"maxRadius", real(0)}, {"maxRadiusVariance", real(0)},
        {"minRadius", real(0)}, {"minRadiusVariance", real(0)},
        {"rotatePerSecond", real(0)}, {"rotatePerSecondVariance", real(0)},
        {"startParticleSize", real(16)}, {"startParticleSizeVariance", real(0)},
        {"finishParticleSize", real(16)}, {"finishParticleSizeVariance", real(0)},
        {"rotationStart", real(0)}, {"rotationStartVariance", real(0)},
        {"rotationEnd", real(0)}, {"rotationEndVariance", real(0)},
        {"startColorRed", real(1)}, {"startColorGreen", real(1)}, {"startColorBlue", real(1)}, {"startColorAlpha", real(1)},
        {"startColorVarianceRed", real(0)}, {"startColorVarianceGreen", real(0)},
        {"startColorVarianceBlue", real(0)}, {"startColorVarianceAlpha", real(0)},
        {"finishColorRed", real(1)}, {"finishColorGreen", real(1)}, {"finishColorBlue", real(1)}, {"finishColorAlpha", real(0)},
        {"finishColorVarianceRed", real(0)}, {"finishColorVarianceGreen", real(0)},
        {"finishColorVarianceBlue", real(0)}, {"finishColorVarianceAlpha", real(0)},
        {"blendFuncSource", integer(kAlphaSource)},
        {"blendFuncDestination", integer(blendDest)},
    };
}

// A key that is not in the list is ignored without an error, so a misspelt key in a preset leaves
// the base value standing. The type tag is kept, so a number set on an Integer entry should be
// whole.
void set(Plist& p, const std::string& key, double v) {
    for (auto& [k, value] : p)
        if (k == key) { value.number = v; return; }
}

// Works for variances too, because the channel name comes last in the keys: "startColorVariance" +
// "Red" gives "startColorVarianceRed".
void setColours(Plist& p, const char* prefix, Colour c) {
    std::string s = prefix;
    set(p, s + "Red", c.r);
    set(p, s + "Green", c.g);
    set(p, s + "Blue", c.b);
    set(p, s + "Alpha", c.a);
}

// Values are in the game's design space: y up, so a negative gravityy pulls down.
std::optional<Preset> preset(const std::string& name) {
    // An angle of 90 with a variance of 180 covers the full circle, which is how the bursts here
    // fly out in every direction. The positive duration of 0.5 ends the emission by itself, where
    // the presets with -1 keep emitting.
    if (name == "goldcross") {
        // A short additive burst of golden four-pointed twinkles flying out from the point.
        Preset p{"star", basePlist(50, 0.5, 0.7, 0.2, kAdditiveDest)};
        set(p.values, "angleVariance", 180);
        set(p.values, "speed", 240); set(p.values, "speedVariance", 80);
        set(p.values, "gravityy", -60);
        set(p.values, "sourcePositionVariancex", 10); set(p.values, "sourcePositionVariancey", 10);
        set(p.values, "startParticleSize", 36); set(p.values, "startParticleSizeVariance", 12);
        set(p.values, "finishParticleSize", 6);
        set(p.values, "rotationEnd", 180); set(p.values, "rotationEndVariance", 90);
        setColours(p.values, "startColor", {1.0, 0.8, 0.25, 0.9});
        // Spreads around the start colour: green 0.8 ± 0.1 runs from 0.7 to 0.9, and alpha 0.9 ±
        // 0.1 just reaches 1. Red is already at 1, so it gets no spread.
        setColours(p.values, "startColorVariance", {0, 0.1, 0.15, 0.1});
        setColours(p.values, "finishColor", {1.0, 0.55, 0.1, 0});
        return p;
    }
    // Speed and gravity are tuned together. A bar thrown straight up at 520 against -420 peaks
    // after 520 / 420 = 1.24 s, about 322 units up, and by the end of its 3.2 s is some 486 units
    // below its start.
    if (name == "confetti") {
        // Coloured bars thrown up across the whole width, spinning as they fall back down.
        Preset p{"bar", basePlist(700, -1, 3.2, 0.6, kAlphaDest)};
        set(p.values, "angleVariance", 22);
        set(p.values, "speed", 520); set(p.values, "speedVariance", 140);
        set(p.values, "gravityy", -420);
        set(p.values, "sourcePositionVariancex", 560);
        set(p.values, "startParticleSize", 30); set(p.values, "startParticleSizeVariance", 8);
        set(p.values, "finishParticleSize", 26); set(p.values, "finishParticleSizeVariance", 8);
        set(p.values, "rotationStartVariance", 180);
        set(p.values, "rotationEnd", 720); set(p.values, "rotationEndVariance", 360);
        setColours(p.values, "startColor", {0.5, 0.5, 0.5, 1});
        // Mid grey with a spread of 0.5 lets each colour channel land anywhere from 0 to 1, which
        // is what makes the bars many-coloured. Alpha has no spread, so they all start opaque.
        setColours(p.values, "startColorVariance", {0.5, 0.5, 0.5, 0});
        // The end colour is spread just as widely, so a bar drifts from one hue to another; alpha
        // 0.85 keeps it visible to the end of its life.
        setColours(p.values, "finishColor", {0.5, 0.5, 0.5, 0.85});
        setColours(p.values, "finishColorVariance", {0.5, 0.5, 0.5, 0});
        return p;
    }
    // No gravity is set, so the base value of 0 holds and the sparks fly straight: about 170 *
    // 0.45 = 77 units in an average life.
    if (name == "tap") {
        // A little twinkle where the finger lands.
        Preset p{"star", basePlist(30, 0.25, 0.45, 0.15, kAdditiveDest)};
        set(p.values, "angleVariance", 180);
        set(p.values, "speed", 170); set(p.values, "speedVariance", 50);
        set(p.values, "startParticleSize", 26); set(p.values, "startParticleSizeVariance", 8);
        set(p.values, "finishParticleSize", 4);
        set(p.values, "rotationEnd", 90); set(p.values, "rotationEndVariance", 90);
        setColours(p.values, "startColor", {1, 0.9, 0.5, 0.9});
        setColours(p.values, "startColorVariance", {0, 0.05, 0.3, 0});
        setColours(p.values, "finishColor", {1, 0.8, 0.4, 0});
        return p;
    }
    // A puff going straight up at 130 against -220 peaks after about 0.59 s of its 0.8 s life, so
    // it has just begun to sink when it vanishes.
    if (name == "dust") {
        // Brown puffs thrown up and out, growing as they fade.
        Preset p{"dot", basePlist(60, -1, 0.8, 0.3, kAlphaDest)};
        set(p.values, "angleVariance", 55);
        set(p.values, "speed", 130); set(p.values, "speedVariance", 50);
        set(p.values, "gravityy", -220);
        set(p.values, "sourcePositionVariancex", 25); set(p.values, "sourcePositionVariancey", 6);
        set(p.values, "startParticleSize", 26); set(p.values, "startParticleSizeVariance", 10);
        set(p.values, "finishParticleSize", 54); set(p.values, "finishParticleSizeVariance", 14);
        setColours(p.values, "startColor", {0.55, 0.38, 0.22, 0.85});
        setColours(p.values, "startColorVariance", {0.08, 0.06, 0.04, 0.1});
        setColours(p.values, "finishColor", {0.62, 0.47, 0.32, 0});
        return p;
    }
    // With y up, angle 270 points straight down, so gravity adds to the speed: an average drop
    // covers 320 * 0.9 + 225 * 0.81, about 470 units.
    if (name == "shower") {
        // Water drops falling in a narrow stream.
        Preset p{"dot", basePlist(160, -1, 0.9, 0.15, kAlphaDest)};
        set(p.values, "angle", 270); set(p.values, "angleVariance", 9);
        set(p.values, "speed", 320); set(p.values, "speedVariance", 60);
        set(p.values, "gravityy", -450);
        set(p.values, "sourcePositionVariancex", 18); set(p.values, "sourcePositionVariancey", 4);
        set(p.values, "startParticleSize", 16); set(p.values, "startParticleSizeVariance", 5);
        set(p.values, "finishParticleSize", 9);
        setColours(p.values, "startColor", {0.55, 0.82, 1, 0.95});
        setColours(p.values, "startColorVariance", {0.05, 0.05, 0, 0.05});
        // Alpha ends at 0.25 instead of 0, so the drops are still faintly visible when their life
        // runs out.
        setColours(p.values, "finishColor", {0.4, 0.7, 1, 0.25});
        return p;
    }
    if (name == "spray") {
        // A puff of fine mist.
        Preset p{"dot", basePlist(90, -1, 0.6, 0.2, kAlphaDest)};
        set(p.values, "angleVariance", 180);
        set(p.values, "speed", 70); set(p.values, "speedVariance", 35);
        set(p.values, "sourcePositionVariancex", 10); set(p.values, "sourcePositionVariancey", 10);
        set(p.values, "startParticleSize", 22); set(p.values, "startParticleSizeVariance", 8);
        set(p.values, "finishParticleSize", 56); set(p.values, "finishParticleSizeVariance", 12);
        setColours(p.values, "startColor", {0.85, 0.95, 1, 0.7});
        // The spreads keep the start colour within range: green tops out at 0.95 + 0.03 = 0.98,
        // and blue, already at 1, has none.
        setColours(p.values, "startColorVariance", {0.05, 0.03, 0, 0.1});
        setColours(p.values, "finishColor", {0.9, 0.97, 1, 0});
        return p;
    }
    // applyOverrides turns this into a Failure that lists the known names.
    return std::nullopt;
}

// Used just for the error text and not derived from the branches of preset, so a new preset has to
// be added here by hand as well.
const char* kPresetNames = "goldcross, confetti, tap, dust, shower or spray";

// Accepts a field only if the whole of it is a finite number: "1.5x", an empty string and a
// leading space or plus all give nullopt. from_chars ignores the locale, so the decimal sign is a
// point on every machine.
std::optional<double> number(const std::string& s) {
    double v = 0;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    // from_chars also parses "inf" and "nan", hence the isfinite test; a number too large for a
    // double is caught by ec.
    if (ec != std::errc{} || p != s.data() + s.size() || !std::isfinite(v)) return std::nullopt;
    return v;
}

// Applies the entry's KEY=VALUE fields; throws on an unknown key or a bad number.
Preset applyOverrides(const eng::ManifestEntry& e, const std::set<std::string>* images) {
    // The first argument names the preset, so the entry must have at least one.
    auto found = preset(e.args[0]);
    if (!found) throw Failure(e.line, "unknown particle preset '" + e.args[0] + "' (" + kPresetNames + ")");
    Preset p = std::move(*found);
    // Fields apply from left to right, so the last of two settings for the same number wins.
    for (size_t k = 1; k < e.args.size(); ++k) {
        const std::string& field = e.args[k];
        auto eq = field.find('=');
        // Splits at the first '=', so a value may contain more of them. Without any '=', eq is
        // npos and eq + 1 wraps to 0, which makes key and value both the whole field: a bare
        // "speed" ends as a bad value for speed.
        std::string key = field.substr(0, eq), value = field.substr(eq + 1);
        if (key == "textureFileName") {
            // checkParticles passes the manifest's images; makeParticles passes null, which skips
            // this test.
            if (images && !images->count(value))
                throw Failure(e.line, "textureFileName '" + value + "' is not an image of the manifest");
            p.texture = nullptr;
            p.values.push_back({key, {Value::Type::String, 0, value}});
            continue;
        }
        auto it = std::find_if(p.values.begin(), p.values.end(), [&](const auto& kv) { return kv.first == key; });
        // configName is the String entry of the base list, and this keeps it out of reach, since
        // it is derived from the file name.
        if (it == p.values.end() || it->second.type == Value::Type::String)
            throw Failure(e.line, "'" + key + "' is not a value of the " + e.args[0] + " preset");
        auto v = number(value);
        // Integer entries take any spelling of a whole number: "maxParticles=50.0" passes and is
        // written as 50, while 50.5 is refused.
        if (!v || (it->second.type == Value::Type::Integer && std::floor(*v) != *v))
            throw Failure(e.line, "bad value '" + value + "' for " + key);
        it->second.number = *v;
    }
    return p;
}

// Compresses in a single call and returns an empty string on failure. A real gzip stream has at
// least a header and trailer, so empty cannot be mistaken for a result.
std::string gzip(const std::vector<unsigned char>& data) {
    z_stream z{};
    // 15 + 16: a gzip header (no name, time 0, so the output does not change from build to build).
    if (deflateInit2(&z, 9, Z_DEFLATED, 15 + 16, 9, Z_DEFAULT_STRATEGY) != Z_OK) return {};
    // deflateBound gives the worst-case size for this stream's settings, so one deflate call with
    // Z_FINISH has room to complete.
    std::string out(deflateBound(&z, data.size()) + 32, '\0');
    // zlib declares next_in without const by default; deflate only reads from it.
    z.next_in = const_cast<Bytef*>(data.data());
    z.avail_in = static_cast<uInt>(data.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    int rc = deflate(&z, Z_FINISH);
    out.resize(z.total_out);
    deflateEnd(&z);
    // Anything but Z_STREAM_END means the stream is incomplete, so the partial output is dropped.
    return rc == Z_STREAM_END ? out : std::string{};
}

std::string base64(const std::string& in) {
    static const char* abc = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    size_t i = 0;
    // Each three bytes become 24 bits and then four characters of 6 bits: "Man" gives "TWFu". The
    // uint8_t casts stop bytes above 127 from being sign-extended into their neighbours' bits.
    for (; i + 2 < in.size(); i += 3) {
        uint32_t v = uint8_t(in[i]) << 16 | uint8_t(in[i + 1]) << 8 | uint8_t(in[i + 2]);
        for (int s = 18; s >= 0; s -= 6) out += abc[(v >> s) & 63];
    }
    // One or two bytes are left over. Missing ones count as zero bits and '=' pads the group to
    // four: "M" gives "TQ==", "Ma" gives "TWE=".
    if (i < in.size()) {
        uint32_t v = uint8_t(in[i]) << 16 | (i + 1 < in.size() ? uint8_t(in[i + 1]) << 8 : 0);
        out += abc[(v >> 18) & 63];
        out += abc[(v >> 12) & 63];
        out += i + 1 < in.size() ? abc[(v >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

// Goes character by character, so the '&' of an entity it has just written is not escaped again.
// Quotes stay as they are, which suits text between tags but not attributes.
std::string xmlEscape(const std::string& s) {
    std::string out;
    for (char c : s) {
        if (c == '&') out += "&amp;";
        else if (c == '<') out += "&lt;";
        else if (c == '>') out += "&gt;";
        else out += c;
    }
    return out;
}

std::string formatReal(double v) {
    char buf[32];
    // Six significant digits without trailing zeros: 0.55 stays "0.55" and 90.0 becomes "90". The
    // longest result, with sign and exponent, fits well within 32 characters.
    std::snprintf(buf, sizeof buf, "%.6g", v);
    return buf;
}

} // namespace

void checkParticles(const eng::ManifestEntry& e, const std::set<std::string>& images) {
    // A dry run: the preset is thrown away, and the Failure raised for a bad entry is what
    // matters.
    applyOverrides(e, &images);
}

void makeParticles(const eng::ManifestEntry& e, const std::string& path) {
    Preset p = applyOverrides(e, nullptr);
    // Drops the last extension and keeps any directory: "fx/tap.plist" becomes "fx/tap". A name
    // without a dot is taken whole, as rfind then returns npos.
    for (auto& [k, v] : p.values)
        if (k == "configName") v.text = e.file.substr(0, e.file.rfind('.'));
    if (p.texture) {
        std::string data = gzip(particleTexturePng(p.texture, 64));
        if (data.empty()) throw Failure(e.line, "cannot compress the particle texture");
        // No file name: the embedded image is the texture, and the pack needs no extra file.
        p.values.push_back({"textureFileName", {Value::Type::String, 0, ""}});
        p.values.push_back({"textureImageData", {Value::Type::String, 0, base64(data)}});
    }
    std::string xml =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
        "<plist version=\"1.0\">\n<dict>\n";
    for (const auto& [key, v] : p.values) {
        xml += "\t<key>" + xmlEscape(key) + "</key>\n";
        switch (v.type) {
        // Going through long long avoids the decimals that to_string would print for a double: 700
        // instead of 700.000000.
        case Value::Type::Integer: xml += "\t<integer>" + std::to_string(static_cast<long long>(v.number)) + "</integer>\n"; break;
        case Value::Type::Real: xml += "\t<real>" + formatReal(v.number) + "</real>\n"; break;
        case Value::Type::String: xml += "\t<string>" + xmlEscape(v.text) + "</string>\n"; break;
        }
    }
    xml += "</dict>\n</plist>\n";
    // Writes to a temporary file and renames it, so a failed write leaves an earlier file at this
    // path intact.
    writeFileAtomic(path, xml.data(), xml.size());
}

} // namespace assetgen
