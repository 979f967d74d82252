#pragma once

#include "zeromission/patch_record.h"

#include <QList>
#include <QPair>

class QWidget;

// A page's bindings: each bound editor widget with the record it edits, in binding order.
using PageBinding = QList<QPair<QWidget *, const PatchRecord *>>;

// Appends `page` to `merged`; an editor already present keeps its place and takes the later record.
void merge_binding(PageBinding &merged, const PageBinding &page);
