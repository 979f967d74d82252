#pragma once

#include <QtGlobal>
#include <optional>
#include <variant>
#include <vector>

// One byte of a toggle: the unpatched game's byte and the patch's byte.
// A variable byte has no new byte: it matches any image byte and is filled from an editor on write.
struct BytePatch {
    quint32 addr;
    quint8 old;
    std::optional<quint8> new_;
};

using PatchList = std::vector<BytePatch>;

// Payload of a byte value (no options) or a byte choice (the allowed bytes, in list order).
struct ByteSetting {
    quint32 addr;
    quint8 default_value;
    std::optional<std::vector<quint8>> options;
};

enum RecordKind : int {
    Toggle = 0,
    ByteValue = 1,
    ByteChoice = 2,
    VariableToggle = 3,
};

struct PatchRecord {
    const char *name;
    int data_type;
    std::variant<PatchList, ByteSetting> values;

    // Kinds 0 and 3.
    const PatchList &patches() const { return std::get<PatchList>(values); }
    // Kinds 1 and 2.
    const ByteSetting &setting() const { return std::get<ByteSetting>(values); }
};
