/*
 * Keeps the program's settings in a key=value text file in the data folder. loadSettings reads the
 * file through parseSettings, which starts from a default Settings and lets each known key
 * overwrite one field after its value is clamped or checked. Unknown keys, bad values and missing
 * lines therefore leave the defaults in place. saveSettings writes every field back through
 * formatSettings, in a form that parseSettings reads again.
 */
#include "base/settings.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "base/data_dir.h"
#include "base/files.h"
#include "base/text.h"

Settings settings;

namespace {

// The leading decimal number of the value ([-]digits[.digits][e[+-]digits], an optional
// leading +); nothing when it is not finite or out of range ("inf", "nan", "1e999"). No number
// at all reads as 0. Read by the C library on the number alone (the program keeps the "C"
// locale), which keeps the executable free of the C++ library's floating-point parser.
bool readFloat(std::string_view v, double& out) {
    // For example, "+1.5e" drops the plus, takes "1.5" and leaves the bare e out; "-inf" finds no
    // digits and returns false.
    if (!v.empty() && v.front() == '+') v.remove_prefix(1);
    size_t n = 0;
    const auto digits = [&] {
        const size_t from = n;
        while (n < v.size() && v[n] >= '0' && v[n] <= '9') ++n;
        return n > from;
    };
    if (n < v.size() && v[n] == '-') ++n;
    bool any = digits();
    if (n < v.size() && v[n] == '.') {
        ++n;
        any = digits() || any;
    }
    if (!any) {
        // The word is read past a leading minus and lowered by setting bit 0x20, so "NaN" and
        // "-INF" are both refused.
        std::string word(v.substr(v.empty() || v.front() != '-' ? 0 : 1, 3));
        for (char& c : word) c = char(c | 0x20);
        if (word == "inf" || word == "nan") return false;
        out = 0;
        return true;
    }
    if (n < v.size() && (v[n] == 'e' || v[n] == 'E')) {
        const size_t mark = n++;
        if (n < v.size() && (v[n] == '+' || v[n] == '-')) ++n;
        if (!digits()) n = mark;  // "2e" is the number 2
    }
    const std::string text(v.substr(0, n));
    errno = 0;
    const double d = std::strtod(text.c_str(), nullptr);
    if (errno == ERANGE || !std::isfinite(d)) return false;
    out = d;
    return true;
}

void setFloat(std::string_view v, double lo, double hi, double& out) {
    double d;
    // A refused number leaves out unchanged; insens = -95 becomes -80.
    if (readFloat(v, d)) out = std::clamp(d, lo, hi);
}

void addIds(std::string_view v, std::set<int64_t>& out) {
    while (true) {
        const size_t comma = v.find(',');
        // Pieces whose value reads as 0 are skipped and the set drops repeats, so "5,0,7,5" adds 5
        // and 7; ids from repeated keys add up.
        if (int64_t id = toInt(v.substr(0, comma)); id != 0) out.insert(id);
        if (comma == std::string_view::npos) break;
        v.remove_prefix(comma + 1);
    }
}

int clampInt(int64_t v, int lo, int hi) { return int(std::clamp<int64_t>(v, lo, hi)); }

// A negative value means no colour; otherwise only the low 24 bits stay, so 0x1FF8800 gives
// 0xFF8800.
int colourOrNone(int64_t v) { return v < 0 ? -1 : int(v & 0xFFFFFF); }

void applyLine(Settings& s, std::string_view key, std::string_view value) {
    const int64_t i = toInt(value);
    // Flags are true when the low 32 bits of the number are not 0.
    const bool b = uint32_t(uint64_t(i)) != 0;
    // theme=7 is clamped to 2; accent and the mode keys clamp the same way.
    if (key == "theme") s.theme = clampInt(i, 0, 2);
    else if (key == "accent") s.accent = clampInt(i, 0, 4);
    else if (key == "game") s.game = b;
    else if (key == "tray") s.tray = b;
    else if (key == "notify") s.notify = b;
    else if (key == "flash") s.flash = b;
    else if (key == "idle") s.idle = b;
    else if (key == "keep") s.keep = b;
    else if (key == "sounds") s.sounds = b;
    else if (key == "status") {
        // Any other status word leaves the old one in place.
        if (value == "online" || value == "idle" || value == "dnd" || value == "invisible") s.status = value;
    } else if (key == "insens") setFloat(value, -80, 0, s.insens);
    else if (key == "invol") setFloat(value, 0, 2, s.invol);
    else if (key == "outvol") setFloat(value, 0, 2, s.outvol);
    else if (key == "ptt") s.ptt = b;
    else if (key == "pttkey") {
        if (i >= 1 && i <= 255) s.pttkey = int(i);
    } else if (key == "mute") s.mute = b;
    else if (key == "deaf") s.deaf = b;
    else if (key == "res") {
        // Only the listed values are taken; res=900 keeps the old resolution.
        if (i == 480 || i == 720 || i == 1080) s.res = int(i);
    } else if (key == "fps") {
        if (i == 5 || i == 10 || i == 15 || i == 30 || i == 60) s.fps = int(i);
    } else if (key == "sfx") s.sfx = int(i & 0xFF);
    else if (key == "sfxvol") setFloat(value, 0, 1, s.sfxvol);
    else if (key == "dmmode") s.dmmode = clampInt(i, 0, 2);
    else if (key == "srvmode") s.srvmode = clampInt(i, 0, 2);
    else if (key == "srvevery") s.srvevery = b;
    else if (key == "ctheme") s.ctheme = colourOrNone(i);
    else if (key == "caccent") s.caccent = colourOrNone(i);
    else if (key == "anim") s.anim = b;
    else if (key == "mchans") addIds(value, s.mchans);
    else if (key == "mguilds") addIds(value, s.mguilds);
    else if (key == "dmpeople") addIds(value, s.dmpeople);
    else if (key == "srvlist") addIds(value, s.srvlist);
    else if (key == "indev") s.indev = value;
    else if (key == "outdev") s.outdev = value;
}

std::string fixed(double v, int digits) {
    char buf[400];  // the largest double in fixed notation with a few decimals fits
    const int n = std::snprintf(buf, sizeof buf, "%.*f", digits, v);
    // A failed or cut-off format writes "0"; fixed(-12.345, 1) gives "-12.3".
    return n > 0 && size_t(n) < sizeof buf ? std::string(buf, size_t(n)) : "0";
}

std::string idList(const std::set<int64_t>& ids) {
    std::string out;
    for (int64_t id : ids) {
        if (!out.empty()) out += ',';
        out += std::to_string(id);
    }
    return out;
}

// A text value on one line: line breaks inside it would start new keys.
std::string oneLine(std::string v) {
    v.erase(std::remove_if(v.begin(), v.end(), [](char c) { return c == '\r' || c == '\n'; }), v.end());
    return v;
}

std::filesystem::path settingsFile() { return dataDir() / "settings.ini"; }

}  // namespace

Settings parseSettings(std::string_view text) {
    Settings s;
    while (!text.empty()) {
        const size_t lf = text.find('\n');
        std::string_view line = text.substr(0, lf);
        // A last line without a newline is read too. Lines without '=' are skipped, and a later
        // line for a key replaces an earlier one, except for the id lists, which add up.
        text.remove_prefix(lf == std::string_view::npos ? text.size() : lf + 1);
        const size_t eq = line.find('=');
        if (eq == std::string_view::npos) continue;
        applyLine(s, line.substr(0, eq), trimSpace(line.substr(eq + 1)));
    }
    return s;
}

std::string formatSettings(const Settings& s) {
    // Numbers are written without the locale so the file reads back the same everywhere.
    auto n = [](int64_t v) { return std::to_string(v); };
    std::string out;
    out += "theme=" + n(s.theme) + "\naccent=" + n(s.accent) + "\ngame=" + n(s.game) + "\ntray=" + n(s.tray) +
           "\nnotify=" + n(s.notify) + "\nflash=" + n(s.flash) + "\nidle=" + n(s.idle) + "\nkeep=" + n(s.keep) +
           "\nsounds=" + n(s.sounds) + "\nstatus=" + oneLine(s.status) + "\ninsens=" + fixed(s.insens, 1) +
           "\ninvol=" + fixed(s.invol, 2) + "\noutvol=" + fixed(s.outvol, 2) + "\nptt=" + n(s.ptt) +
           "\npttkey=" + n(s.pttkey) + "\nmute=" + n(s.mute) + "\ndeaf=" + n(s.deaf) + "\nres=" + n(s.res) +
           "\nfps=" + n(s.fps) + "\n";
    out += "sfx=" + n(s.sfx) + "\nsfxvol=" + fixed(s.sfxvol, 2) + "\ndmmode=" + n(s.dmmode) +
           "\nsrvmode=" + n(s.srvmode) + "\nsrvevery=" + n(s.srvevery) + "\nctheme=" + n(s.ctheme) +
           "\ncaccent=" + n(s.caccent) + "\nanim=" + n(s.anim) + "\n";
    out += "mchans=" + idList(s.mchans) + "\nmguilds=" + idList(s.mguilds) + "\ndmpeople=" + idList(s.dmpeople) +
           "\nsrvlist=" + idList(s.srvlist) + "\nindev=" + oneLine(s.indev) + "\noutdev=" + oneLine(s.outdev) + "\n";
    return out;
}

void loadSettings() {
    std::string text;
    // A missing or unreadable file, or one over 1 MiB, gives the defaults.
    settings = readFile(settingsFile(), text) ? parseSettings(text) : Settings();
}

// The write's result is not checked; a failed save leaves the previous file.
void saveSettings() { writeFileAtomic(settingsFile(), formatSettings(settings)); }
