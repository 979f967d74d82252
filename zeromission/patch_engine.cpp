/*
 * Reads and writes single bytes of a ROM image and judges records by them. Toggles are compared or
 * stored patch by patch, choices are looked up among their allowed bytes, and two helpers turn
 * bytes into hexadecimal text and back. It keeps no state, and callers must pass addresses that
 * lie inside the image.
 */
#include "zeromission/patch_engine.h"

#include <algorithm>

namespace patch_engine {

quint8 byte_at(const QByteArray &rom, quint32 addr) {
    // QByteArray holds signed chars: go through quint8 so 0xE0 is 224, not -32.
    return static_cast<quint8>(rom.at(static_cast<qsizetype>(addr)));
}

void store_byte(QByteArray &rom, quint32 addr, quint8 value) {
    rom[static_cast<qsizetype>(addr)] = static_cast<char>(value);
}

ToggleState toggle_state(const QByteArray &rom, const PatchList &patches) {
    // An empty list passes this test and counts as unpatched.
    const bool unpatched = std::all_of(patches.begin(), patches.end(),
                                       [&](const BytePatch &p) { return byte_at(rom, p.addr) == p.old; });
    if (unpatched)
        return ToggleState::Unpatched;
    // A mix is foreign: with patches 1 to 2 and 3 to 4, an image holding 2 and 3 fails both tests.
    const bool patched = std::all_of(patches.begin(), patches.end(), [&](const BytePatch &p) {
        return !p.new_ || byte_at(rom, p.addr) == *p.new_;
    });
    return patched ? ToggleState::Patched : ToggleState::Foreign;
}

std::optional<int> choice_index(const QByteArray &rom, const ByteSetting &setting) {
    if (!setting.options)
        return std::nullopt;
    const std::vector<quint8> &options = *setting.options;
    const auto it = std::find(options.begin(), options.end(), byte_at(rom, setting.addr));
    if (it == options.end())
        return std::nullopt;
    return static_cast<int>(it - options.begin());
}

void store_toggle(QByteArray &rom, const PatchList &patches, bool on, const std::vector<quint8> &variables) {
    std::size_t variable = 0;
    for (const BytePatch &p : patches) {
        if (!on) {
            store_byte(rom, p.addr, p.old);
        } else if (p.new_) {
            // A fixed byte uses up none of the variables, so only variable bytes advance the
            // index.
            store_byte(rom, p.addr, *p.new_);
        } else if (variable < variables.size()) {
            // Once the variables run out, further variable bytes keep what the image holds.
            store_byte(rom, p.addr, variables[variable++]);
        }
    }
}

QString hex_text(quint8 value) {
    return QString::number(value, 16);
}

std::optional<quint8> parse_hex_byte(const QString &text) {
    bool ok = false;
    const uint value = text.toUInt(&ok, 16);
    // Checked before the cast, which would cut "1ff" down to 0xFF.
    if (!ok || value > 0xFF)
        return std::nullopt;
    return static_cast<quint8>(value);
}

} // namespace patch_engine
