/*
 * Reads the command line options shared by hosts and builds the services from them. The Host
 * constructor opens the trace, picks a store and a link opener, gathers the services in one Engine
 * and installs it for the process; the destructor ends the scenes, uninstalls the engine and
 * closes the trace, in that order. The free functions settle where the pack and the preferences
 * live, and packReadable tests the same folder the constructor would use.
 */
#include "host.h"

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <ostream>

#include "number.h"

namespace eng {

std::optional<double> parseWholeNumber(const std::string& text, double max) {
    std::optional<double> v = parseDecimal(text);
    // The range test is negated as a whole so that a NaN is refused too; 12.5 fails because its
    // floor is 12.
    if (!v || !(*v >= 0 && *v <= max) || *v != std::floor(*v)) return std::nullopt;
    return v;
}

OptionRead parseHostOption(int argc, const char* const* argv, int& i, HostOptions& o, std::ostream& err) {
    const std::string a = argv[i];
    std::string* into = a == "--assets" ? &o.assetsDir
                        : a == "--prefs" ? &o.prefsFile
                        : a == "--trace" ? &o.traceFile
                                         : nullptr;
    // A non-null wants also marks the option as known: --seed has one but no into, which sends it
    // to the number path below.
    const char* wants = a == "--assets" ? "a directory" : a == "--prefs" ? "a file" : a == "--trace" ? "a file or -"
                        : a == "--seed" ? "a number" : nullptr;
    if (!wants) return OptionRead::NotMine;
    // Messages name the place of the argument at fault, counted from 1.
    if (i + 1 >= argc) {
        err << "command line:" << i + 1 << ": " << a << " needs " << wants << "\n";
        return OptionRead::Bad;
    }
    // From here i stands on the value. Places count argv[0] as 1: in "app --seed x" the x is
    // argv[2] and is reported as 3.
    std::string value = argv[++i];
    if (into) {
        *into = value;
        return OptionRead::Taken;
    }
    auto seed = parseWholeNumber(value, 4294967295.0);
    if (!seed) {
        err << "command line:" << i + 1 << ": --seed: '" << value << "' is not a whole number\n";
        return OptionRead::Bad;
    }
    o.seed = static_cast<uint32_t>(*seed);
    return OptionRead::Taken;
}

std::string packBesideBinary() {
    std::error_code ec;
    // The link holds the binary's own path, so /opt/game/play finds /opt/game/assets from any
    // working folder; only the fallback depends on that folder.
    auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) return "assets";
    return (exe.parent_path() / "assets").string();
}

bool packReadable(const HostOptions& options, std::ostream& err) {
    const std::string dir = options.assetsDir.empty() ? packBesideBinary() : options.assetsDir;
    std::error_code ec;
    std::filesystem::directory_iterator list(dir, ec);
    if (!ec) return true;
    err << kAppName << ": the asset pack folder " << dir
        << (ec == std::errc::no_such_file_or_directory ? " is missing" : " cannot be read (" + ec.message() + ")")
        << "\n";
    return false;
}

std::optional<std::string> userPrefsFile() {
    auto absolute = [](const char* name) -> std::optional<std::filesystem::path> {
        const char* v = std::getenv(name);
        if (!v || !std::filesystem::path(v).is_absolute()) return std::nullopt;
        return std::filesystem::path(v);
    };
    std::optional<std::filesystem::path> base = absolute("XDG_DATA_HOME");
    if (!base)
        if (auto home = absolute("HOME")) base = *home / ".local" / "share";
    if (!base) return std::nullopt;
    return (*base / kAppName / "prefs.txt").string();
}

namespace {
std::FILE* openTrace(const std::string& file) {
    // Null means no trace, also when fopen fails. stdout is only borrowed, so ~Host must not close
    // it.
    if (file.empty()) return nullptr;
    if (file == "-") return stdout;
    return std::fopen(file.c_str(), "w");
}

std::unique_ptr<Store> makeStore(const HostOptions& options, bool memoryByDefault) {
    // A file named in the options wins even for a host that defaults to memory.
    if (!options.prefsFile.empty()) return std::make_unique<FileStore>(options.prefsFile);
    if (memoryByDefault) return std::make_unique<MemoryStore>();
    std::optional<std::string> file = userPrefsFile();
    if (file) return std::make_unique<FileStore>(*file);
    std::fprintf(stderr, "%s: HOME is not set (nor an absolute XDG_DATA_HOME); this run keeps the preferences in memory\n",
                 kAppName);
    return std::make_unique<MemoryStore>();
}
} // namespace

// Members are built in the order the header declares them. The trace's clock reads director_,
// which is built after trace_, so the time must not be asked for before then. engine_ comes last
// because it takes the dereferenced store_ and links_.
Host::Host(const HostOptions& options, HostServices services)
    : traceOut_(openTrace(options.traceFile)),
      trace_(traceOut_ ? std::make_unique<Trace>(traceOut_, [this] { return director_.time(); }) : nullptr),
      assets_(options.assetsDir.empty() ? packBesideBinary() : options.assetsDir),
      textures_(assets_, services.decoder),
      audio_(services.audio, assets_, trace_.get()),
      store_(services.store ? std::move(services.store) : makeStore(options, services.memoryStoreByDefault)),
      links_(services.links ? std::move(services.links) : std::make_unique<LinkOpener>()),
      random_(options.seed),
      engine_{assets_, textures_, audio_, *store_, *links_, ads_, random_, director_, trace_.get()} {
    director_.setTrace(trace_.get());
    textures_.watch(director_);
    store_->setTrace(trace_.get());
    links_->setTrace(trace_.get());
    ads_.setTrace(trace_.get());
    assets_.setDeviceLanguages(localeLanguages(std::getenv("LANGUAGE"), std::getenv("LC_ALL"), std::getenv("LC_MESSAGES"),
                                               std::getenv("LANG")));
    installEngine(&engine_);
}

Host::~Host() {
    // Scenes end while the engine is still installed and the trace open. Members are destroyed
    // after this body, so their destructors must not write to the trace.
    director_.end();
    installEngine(nullptr);
    if (traceOut_) {
        std::fflush(traceOut_);
        if (traceOut_ != stdout) std::fclose(traceOut_);
    }
}

void Host::traceEvent(const std::string& text) {
    if (trace_) trace_->event(text);
}

} // namespace eng
