#pragma once
// The services a host owns, wired together and installed for the process.
#include <cstdint>
#include <cstdio>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>

#include "engine.h"

namespace eng {

/// The app's name: its data folder, its window's title and the prefix of its messages.
inline constexpr char kAppName[] = "tidyhome";

/// What a host was told on its command line.
struct HostOptions {
    std::string assetsDir;  ///< "" = the pack beside the binary
    std::string prefsFile;  ///< "" = in memory (headless) or the user's data directory (desktop)
    std::string traceFile;  ///< "" = no trace, "-" = stdout
    uint32_t seed = 1;      ///< of the random source
};

/// What parseHostOption made of one command-line argument.
enum class OptionRead { NotMine, Taken, Bad };
/// Reads argv[i] when it is an option every host takes (--assets DIR, --prefs FILE,
/// --trace FILE|-, --seed N) into `options`, stepping `i` over its value. A bad one is written
/// to `err` as "command line:N: message".
OptionRead parseHostOption(int argc, const char* const* argv, int& i, HostOptions& options, std::ostream& err);
/// The whole number 0..max that `text` writes in decimals ("12", "12.0"); nullopt otherwise.
std::optional<double> parseWholeNumber(const std::string& text, double max);

/// The asset pack beside the running binary ("<dir of the executable>/assets").
std::string packBesideBinary();
/// True when the pack folder a host reads (`options.assetsDir`, or the pack beside the binary)
/// can be listed; otherwise writes one line to `err` naming it as missing or unreadable.
bool packReadable(const HostOptions& options, std::ostream& err);
/// The desktop's preferences file: $XDG_DATA_HOME/<kAppName>/prefs.txt, or $HOME/.local/share/...
/// when XDG_DATA_HOME is unset or relative (its rules say to ignore a relative one); nullopt when
/// HOME is not an absolute path either (never the working folder).
std::optional<std::string> userPrefsFile();

/// The platform's services a host hands to its Host, by name:
/// `Host host(options, {.decoder = d, .audio = a, .memoryStoreByDefault = true})`.
struct HostServices {
    ImageDecoder& decoder;                        ///< decodes the pack's pictures (not owned)
    AudioBackend& audio;                          ///< plays the sounds (not owned)
    std::unique_ptr<LinkOpener> links = nullptr;  ///< opens links; null = one that only traces them
    std::unique_ptr<Store> store = nullptr;       ///< keeps the preferences (the browser's); null = a file or memory store
    bool memoryStoreByDefault = false;            ///< with no store and no prefs file given, keep preferences in memory
};

/// Owns the store, the trace, the audio facade, the director and the rest, and installs them as
/// the process's engine for its lifetime.
class Host {
public:
    /// Wires `services` together with what `options` asks for.
    Host(const HostOptions& options, HostServices services);
    /// Ends the scenes, uninstalls the engine and closes the trace.
    ~Host();
    Host(const Host&) = delete;
    Host& operator=(const Host&) = delete;

    /// The services, installed for the process while this host lives.
    Engine& engine() { return engine_; }
    /// Writes a trace line when a trace is on (lifecycle events, shots).
    void traceEvent(const std::string& text);

private:
    std::FILE* traceOut_ = nullptr;
    std::unique_ptr<Trace> trace_;
    Assets assets_;
    TextureCache textures_;
    Audio audio_;
    std::unique_ptr<Store> store_;
    std::unique_ptr<LinkOpener> links_;
    AdNetwork ads_;
    Random random_;
    Director director_;
    Engine engine_;
};

} // namespace eng
