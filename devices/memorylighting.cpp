/*
 * Reads lighting device descriptions from XML, finds and loads lighting service plugins, and keeps
 * the process-wide MemoryLighting that drives memory modules through them. initialise asks the
 * instance source for plugin tables; searchInstances then creates one service per table, lists and
 * describes its devices, and keeps the first instance whose devices include memory modules,
 * filling the caller's table and matches_. apply then sends colour words to a matched device
 * through that held instance. mutex_ guards the descriptions, the matches, the held instance and
 * every service call, while loaded libraries sit in a static map under their own mutex.
 */
#include "devices/memorylighting.h"

#include "core/appglobals.h"
#include "platform/pathcheck.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QLibrary>
#include <QSettings>

#include <tinyxml2.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>

namespace lw {

// ---- descriptions ---------------------------------------------------------------------------

namespace {

using tinyxml2::XMLElement;

// Gives a null QString when the parent, the child element or its text is missing. A null parent is
// accepted, so optional elements can be chained without checks.
QString textOf(const XMLElement* parent, const char* name) {
    const XMLElement* e = parent ? parent->FirstChildElement(name) : nullptr;
    const char* t = e ? e->GetText() : nullptr;
    return t ? QString::fromUtf8(t) : QString();
}

// A decimal number in the 32-bit signed range, blanks around it allowed.
bool strictInt(const char* t, int* out) {
    if (!t) return false;
    auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    while (blank(*t))
        ++t;
    bool negative = false;
    // Only one sign is taken, so "+-5" fails at the digit check below, and so does a bare sign.
    if (*t == '-' || *t == '+') negative = *t++ == '-';
    if (*t < '0' || *t > '9') return false;
    int64_t v = 0;
    for (; *t >= '0' && *t <= '9'; ++t) {
        v = v * 10 + (*t - '0');
        // The bound is INT32_MAX + 1 so that the magnitude of INT32_MIN still passes; it also
        // stops v from growing past int64 range on long digit runs. "-2147483648" is accepted,
        // while "2147483648" passes here and is refused after the sign is applied.
        if (v > int64_t(INT32_MAX) + 1) return false;
    }
    while (blank(*t))
        ++t;
    // Anything after the trailing blanks refuses the text, so "12a" or "1 2" is not a number.
    if (*t) return false;
    if (negative) v = -v;
    if (v > INT32_MAX || v < INT32_MIN) return false;
    *out = int(v);
    return true;
}

// A missing element reads 0; a present one must be a number.
bool intOf(const XMLElement* parent, const char* name, int* out, QString* error) {
    *out = 0;
    const XMLElement* e = parent ? parent->FirstChildElement(name) : nullptr;
    // A missing element, or a missing parent such as an absent <layout>, leaves the value at 0 and
    // counts as success.
    if (!e) return true;
    // An element that is present but empty has no text, and strictInt refuses null, so it is an
    // error rather than 0.
    if (strictInt(e->GetText(), out)) return true;
    *error = QStringLiteral("<%1> does not hold a 32-bit decimal number").arg(QLatin1String(name));
    return false;
}

bool readDevice(const XMLElement* d, LightingDeviceElement* out, QString* error) {
    out->name = textOf(d, "name");
    if (!intOf(d, "id", &out->id, error)) return false;
    const XMLElement* layout = d->FirstChildElement("layout");
    if (!intOf(layout, "led_count", &out->ledCount, error)) return false;
    const XMLElement* size = layout ? layout->FirstChildElement("size") : nullptr;
    if (!intOf(size, "width", &out->width, error) || !intOf(size, "height", &out->height, error))
        return false;
    const XMLElement* names = layout ? layout->FirstChildElement("led_name") : nullptr;
    for (const XMLElement* l = names ? names->FirstChildElement("led") : nullptr; l;
         l = l->NextSiblingElement("led"))
        out->ledNames.append(QString::fromUtf8(l->GetText() ? l->GetText() : ""));
    const XMLElement* effects = d->FirstChildElement("supported_effect");
    for (const XMLElement* e = effects ? effects->FirstChildElement("effect") : nullptr; e;
         e = e->NextSiblingElement("effect")) {
        LightingEffect effect;
        effect.name = textOf(e, "name");
        int sync = 0;
        // The first bad integer in any effect fails the whole device, and with it the whole
        // description.
        if (!intOf(e, "id", &effect.id, error) || !intOf(e, "synchronizable", &sync, error)) return false;
        effect.synchronizable = sync != 0;
        out->effects.append(effect);
    }
    return true;
}

} // namespace

namespace {
bool parseInto(const char* xml, size_t length, LightingDescription* out, QString* error) {
    if (!xml || length == 0) {
        *error = QStringLiteral("empty description");
        return false;
    }
    // The length cap is checked before parsing, so an over-long text is never handed to the XML
    // parser.
    if (length > size_t(MAX_DESCRIPTION_BYTES)) {
        *error = QStringLiteral("description of %1 bytes refused (at most %2)")
                     .arg(length)
                     .arg(MAX_DESCRIPTION_BYTES);
        return false;
    }
    tinyxml2::XMLDocument doc;
    // Parsing uses the explicit length, so the text does not need a terminating zero.
    if (doc.Parse(xml, length) != tinyxml2::XML_SUCCESS) {
        *error = QStringLiteral("not a readable XML description (%1)").arg(QString::fromUtf8(doc.ErrorStr()));
        return false;
    }
    // The root element may have any name; only its children are read.
    const XMLElement* root = doc.FirstChildElement();
    if (!root) {
        *error = QStringLiteral("no root element");
        return false;
    }
    out->version = textOf(root, "version");
    if (!intOf(root, "type", &out->type, error)) return false;
    for (const XMLElement* d = root->FirstChildElement("device"); d; d = d->NextSiblingElement("device")) {
        LightingDeviceElement device;
        if (!readDevice(d, &device, error)) return false;
        out->devices.append(device);
    }
    return true;
}
} // namespace

// Nothing of a refused description is kept.
bool parseLightingDescription(const char* xml, size_t length, LightingDescription* out, QString* error) {
    // Parsing goes into a local first and out is cleared, so on failure out is left empty rather
    // than half filled.
    LightingDescription read;
    *out = LightingDescription();
    if (!parseInto(xml, length, &read, error)) return false;
    *out = std::move(read);
    return true;
}

// ---- plugins --------------------------------------------------------------------------------

namespace {
// Loaded plugins stay loaded: an instance of theirs may be held at any time.
std::mutex& libraryMutex() {
    // Function-local statics are built on first use, so loading can happen from any thread without
    // depending on static initialisation order.
    static std::mutex m;
    return m;
}
// Keyed by the checked file path; each QLibrary stays in the map for the life of the process, so
// resolved tables stay valid.
std::map<QString, std::unique_ptr<QLibrary>>& libraries() {
    static std::map<QString, std::unique_ptr<QLibrary>> l;
    return l;
}
} // namespace

QString checkLightingApi(const lw_lighting_api* api) {
    if (!api) return QStringLiteral("the entry point returned no table");
    if (api->abi != LW_LIGHTING_ABI)
        return QStringLiteral("table of interface version %1, expected %2")
            .arg(api->abi)
            .arg(LW_LIGHTING_ABI);
    // A table at least as large as the known struct passes, so a plugin may return a longer table
    // of the same version.
    if (api->size < sizeof(lw_lighting_api))
        return QStringLiteral("table of %1 bytes, expected %2").arg(api->size).arg(sizeof(lw_lighting_api));
    // configure is not required here; callers check it for null before calling it.
    if (!api->create || !api->add_ref || !api->release || !api->devices || !api->describe ||
        !api->free_text || !api->set_leds)
        return QStringLiteral("the table lacks a required function");
    return QString();
}

#ifndef LW_LIGHTING_FROM_BIN
#define LW_LIGHTING_FROM_BIN "../lib/lumaweave/lighting"
#endif

QStringList lightingPluginPaths(const QString& dir) {
    const QString appDir = dir.isEmpty() ? QCoreApplication::applicationDirPath() : dir;
    QStringList paths;
    // Setting paths come first, in the order the setting lists them.
    QSettings ini(appPaths().fanIniPath, QSettings::IniFormat);
    for (const QString& p : ini.value(QLatin1String(LIGHTING_SERVICES_KEY)).toStringList()) {
        const QString path = p.trimmed();
        if (path.isEmpty()) continue;
        paths.append(QDir::isAbsolutePath(path) ? path : QDir(appDir).filePath(path));
    }
    QDir folder(QDir(appDir).filePath(QLatin1String(LIGHTING_FOLDER)));
    if (!folder.exists()) // installed: the program's own library folder
        folder.setPath(QDir::cleanPath(QDir(appDir).filePath(QLatin1String(LW_LIGHTING_FROM_BIN))));
    for (const QFileInfo& f : folder.entryInfoList(QDir::Files, QDir::Name))
        if (QLibrary::isLibrary(f.fileName())) paths.append(f.absoluteFilePath());
    // removeDuplicates keeps the first occurrence, so a library named both in the setting and in
    // the folder is tried at its setting position only once.
    paths.removeDuplicates();
    return paths;
}

QVector<LightingInstance> loadLightingPlugins(const QStringList& paths, uint user) {
    QVector<LightingInstance> found;
    // The lock is held across the whole loop, because the library map is shared by all callers.
    std::lock_guard<std::mutex> lock(libraryMutex());
    for (const QString& path : paths) {
        // Loading runs the library's code: only a file that nobody but its owner (the user
        // or root) can change is loaded, and the file checked is the one loaded.
        QString file;
        const QString problem = codeFileProblem(path, user, &file);
        if (!problem.isEmpty()) {
            qWarning().noquote() << "lighting service" << path << "skipped:" << problem;
            continue;
        }
        // The map key is the file codeFileProblem returned, so two paths naming the same file
        // share one QLibrary and one load.
        std::unique_ptr<QLibrary>& lib = libraries()[file];
        if (!lib) lib = std::make_unique<QLibrary>(file);
        if (!lib->isLoaded() && !lib->load()) {
            qWarning().noquote() << "lighting service" << path
                                 << "skipped: cannot be loaded:" << lib->errorString();
            continue;
        }
        auto entry = reinterpret_cast<lw_lighting_entry_fn>(lib->resolve(LW_LIGHTING_ENTRY));
        if (!entry) {
            qWarning().noquote() << "lighting service" << path << "skipped: no entry point"
                                 << LW_LIGHTING_ENTRY;
            continue;
        }
        // The entry point is called and its table checked on every load request, even for a
        // library loaded before.
        const lw_lighting_api* api = entry();
        const QString wrong = checkLightingApi(api);
        if (!wrong.isEmpty()) {
            qWarning().noquote() << "lighting service" << path << "skipped:" << wrong;
            continue;
        }
        found.append({path, api});
    }
    return found;
}

// ---- the service ----------------------------------------------------------------------------

MemoryLighting::MemoryLighting() {
    // This default source is called only from initialise, so the plugins get configured with the
    // current spec before each search.
    source_ = [this] {
        QVector<LightingInstance> found = loadLightingPlugins(lightingPluginPaths());
        const QByteArray config = simulated_.toUtf8(); // read under mutex_ (initialise holds it)
        for (const LightingInstance& i : found)
            if (i.api->configure) i.api->configure(config.constData());
        return found;
    };
}

MemoryLighting::~MemoryLighting() {
    releaseHeld();
}

void MemoryLighting::releaseHeld() {
    // The two releases match the create and add_ref calls that searchInstances made for the held
    // service.
    if (!held_.api) return;
    held_.api->release(held_.service); // the reference of create
    held_.api->release(held_.service); // and the one added
    // Resetting held_ makes a second call a no-op, so the destructor may run after a search has
    // already let go.
    held_ = Held();
}

MemoryLighting& MemoryLighting::instance() {
    static MemoryLighting* lighting = new MemoryLighting; // never freed: sender threads use it to the end
    return *lighting;
}

void MemoryLighting::setInstanceSource(InstanceSource source) {
    std::lock_guard<std::mutex> lock(mutex_);
    source_ = std::move(source);
}

void MemoryLighting::setSimulatedModules(const QString& spec) {
    std::lock_guard<std::mutex> lock(mutex_);
    simulated_ = spec;
}

bool MemoryLighting::initialise(int code, MemoryModuleTable& table) {
    if (code != MEMORY_INIT_CODE) {
        qDebug() << "memory lighting: code" << code << "initialises nothing";
        return false;
    }
    // Table first, then service, in the lock order the header requires; taking them the other way
    // round could deadlock against a sender.
    std::lock_guard<std::mutex> tableLock(table.mutex);
    std::lock_guard<std::mutex> lock(mutex_);
    // The descriptions are those of this initialisation: a run of set-ups keeps no more.
    records_.clear();
    // Without a source there are no instances; the search then finds nothing and lets go of any
    // instance held.
    const QVector<LightingInstance> instances = source_ ? source_() : QVector<LightingInstance>();
    bool found = searchInstances(instances, table);
    if (!found && held_.api) {
        // A service may hand its devices to one instance at a time: once the instance held
        // so far lets go of them, a new one may see them.
        qDebug() << "memory lighting: no new instance found modules; the one held lets go and the search runs again";
        releaseHeld();
        found = searchInstances(instances, table);
    }
    qDebug() << "memory lighting: modules" << table.moduleCount << "LEDs" << table.totalLeds;
    return found;
}

// Tries the instances in order until one reports matching modules. That instance is held
// from then on and the one held before is let go: the modules are driven through the newest
// instance only, and one instance at a time stays alive. When none reports modules, nothing
// is driven any more and the instance held before is let go too.
bool MemoryLighting::searchInstances(const QVector<LightingInstance>& instances, MemoryModuleTable& table) {
    // The table and matchCount_ are cleared up front, so a search that finds nothing leaves no
    // modules behind.
    table.moduleCount = 0;
    table.totalLeds = 0;
    for (MemoryModule& m : table.modules)
        m = MemoryModule();
    matchCount_ = 0;

    for (const LightingInstance& inst : instances) {
        const lw_lighting_api* api = inst.api;
        lw_lighting_service* service = api->create();
        if (!service) {
            qDebug().noquote() << "memory lighting:" << inst.label << "created no instance";
            continue;
        }
        // Each instance carries two references from here on, and drop releases both when the
        // instance is not kept.
        api->add_ref(service);
        auto drop = [&] {
            api->release(service);
            api->release(service);
        };
        uint32_t count = 0;
        // The first call, with no array, asks only for the count; zero devices skips the instance.
        if (api->devices(service, nullptr, &count) != 0 || count == 0) {
            qDebug().noquote() << "memory lighting:" << inst.label << "reports no device";
            drop();
            continue;
        }
        if (count > uint32_t(MAX_SERVICE_DEVICES)) {
            qWarning().noquote() << "lighting service" << inst.label << "skipped: reports" << count
                                 << "devices, at most" << MAX_SERVICE_DEVICES << "are taken";
            drop();
            continue;
        }
        std::vector<lw_lighting_device*> devices(count, nullptr);
        uint32_t filled = count;
        // A second call fills the array; a nonzero result, a changed count or a null entry refuses
        // the whole instance.
        const int listed = api->devices(service, devices.data(), &filled);
        bool lies = listed != 0 || filled != count;
        for (uint32_t i = 0; i < count && !lies; ++i)
            lies = devices[i] == nullptr;
        if (lies) {
            qWarning().noquote() << "lighting service" << inst.label << "skipped: reported" << count
                                 << "devices, then listed" << filled;
            drop();
            continue;
        }

        // Descriptions: a device whose description cannot be read is left out; the others
        // are still driven.
        std::vector<int> kept; // index into records_ of each readable device, or -1
        for (uint32_t i = 0; i < count; ++i) {
            char* xml = nullptr;
            kept.push_back(-1);
            if (api->describe(devices[i], &xml) != 0 || !xml) {
                qWarning().noquote() << "memory lighting:" << inst.label << "device" << i
                                     << "gave no description";
                if (xml) api->free_text(xml);
                continue;
            }
            // The scan is bounded at one byte past the cap, so an over-long description yields a
            // length the parser refuses instead of being read to its end. A 300000-byte text gives
            // 262145 and is refused.
            const size_t length = strnlen(xml, size_t(MAX_DESCRIPTION_BYTES) + 1);
            LightingDescription record;
            QString error;
            const bool read = parseLightingDescription(xml, length, &record, &error);
            // The text is freed right after parsing, since the parsed record holds its own
            // QStrings.
            api->free_text(xml);
            if (!read) {
                qWarning().noquote() << "memory lighting:" << inst.label << "device" << i
                                     << "left out, its description is refused:" << error;
                continue;
            }
            // records_ collects every readable description of every instance tried, not only the
            // matching ones.
            records_.push_back(record);
            kept.back() = int(records_.size()) - 1;
        }

        // The count starts again for each instance, so only the devices of one instance end up in
        // matches_.
        matchCount_ = 0;
        for (uint32_t i = 0; i < count; ++i) {
            if (kept[i] < 0) continue;
            const LightingDescription& record = records_[size_t(kept[i])];
            if (record.devices.isEmpty()) continue;
            const LightingDeviceElement& first = record.devices.first();
            // Only the first <device> element of a description decides the match, by the
            // description's type and that element's name.
            if (record.type != MEMORY_DEVICE_TYPE || !first.name.contains(QLatin1String(MEMORY_DEVICE_NAME)))
                continue;
            if (first.ledCount < 0 || first.ledCount > MEMORY_MODULE_LEDS) {
                qWarning().noquote() << "memory lighting: module" << first.name << "with" << first.ledCount
                                     << "LEDs left out (at most" << MEMORY_MODULE_LEDS << ")";
                continue;
            }
            // Past MAX_MEMORY_MODULES matches, further modules are logged and skipped while the
            // first ones are still used.
            if (matchCount_ == MAX_MEMORY_MODULES) {
                qWarning().noquote() << "memory lighting: more than" << MAX_MEMORY_MODULES
                                     << "modules; left out:" << first.name;
                continue;
            }
            const int m = matchCount_++;
            // The device pointer stays valid only while its service is held, which happens below
            // when this instance is kept.
            matches_[m] = {api, devices[i]};
            MemoryModule& module = table.modules[m];
            module.name = first.name;
            module.ledCount = first.ledCount;
            for (int led = 0; led < first.ledCount; ++led)
                module.second[led] = 255;
            table.totalLeds += first.ledCount;
        }
        if (matchCount_ > 0) {
            // The successor holds the modules now: the instance held before is let go.
            releaseHeld();
            held_ = {api, service};
            table.moduleCount = matchCount_;
            return true;
        }
        // An instance that reported devices but no memory modules is released at once.
        drop();
    }
    // Nothing to drive: the devices of the instance held so far are no longer used.
    releaseHeld();
    return false;
}

bool MemoryLighting::apply(int index, int mode, const uint32_t* words, int count, bool wait) {
    // With wait false, the lock is only tried, so a frame is dropped instead of blocking while
    // initialise runs.
    std::unique_lock<std::mutex> lock(mutex_, std::defer_lock);
    if (wait)
        lock.lock();
    else if (!lock.try_lock())
        return false;
    // The index is checked under the lock, so it is compared with the matchCount_ of the instance
    // that is actually held.
    if (index < 0 || index >= matchCount_) return false;
    // The count is clamped to 0..12, so a caller passing 20 sends 12 words; words must hold at
    // least that many.
    count = std::clamp(count, 0, MEMORY_MODULE_LEDS);
    matches_[index].api->set_leds(matches_[index].device, mode, words, count);
    return true;
}

bool MemoryLighting::holdsInstance() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return held_.api != nullptr;
}

int MemoryLighting::matchingCount() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return matchCount_;
}

std::vector<LightingDescription> MemoryLighting::records() const {
    std::lock_guard<std::mutex> lock(mutex_);
    // Returns a copy taken under the lock, so the caller can read it while a later initialisation
    // replaces records_.
    return records_;
}

} // namespace lw
