#pragma once

#include "zeromission/patch_record.h"

#include <QByteArray>
#include <QString>
#include <optional>
#include <vector>

// What a ROM image says about a record, and the bytes a record puts into an image.
// Knows nothing of widgets; the editor applies these results to its editors.
namespace patch_engine {

enum class ToggleState { Unpatched, Patched, Foreign };

quint8 byte_at(const QByteArray &rom, quint32 addr);
void store_byte(QByteArray &rom, quint32 addr, quint8 value);

// Unpatched is tested first, so a byte patch whose old and new bytes are equal counts for both.
// A variable byte (no new byte) must hold its old byte to count as unpatched, and matches anything
// when patched.
ToggleState toggle_state(const QByteArray &rom, const PatchList &patches);

// The position of the image's byte among the allowed bytes (first occurrence), or nothing when the
// byte is not allowed: a foreign patch.
std::optional<int> choice_index(const QByteArray &rom, const ByteSetting &setting);

// Stores every byte patch in list order: the new bytes when `on`, else the old ones. The variable
// bytes take `variables` in order when `on`.
void store_toggle(QByteArray &rom, const PatchList &patches, bool on,
                  const std::vector<quint8> &variables = {});

// Lowercase hexadecimal without prefix or leading zeros ("0", "a", "80").
QString hex_text(quint8 value);

// Base 16 in either letter case; nothing for an empty or invalid text or a value above 0xFF.
std::optional<quint8> parse_hex_byte(const QString &text);

} // namespace patch_engine
