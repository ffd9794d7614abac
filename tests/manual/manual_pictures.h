// Pictures the check programs draw themselves, handed to the paint module under a name.
#pragma once
#include "engine/paint_module.h"
#include "engine/picture_record.h"

// Stores a copy of the record under the name (when there is a paint module) and frees the record.
inline void AddOwnedPicture(PaintModule* paint, const char* name, PictureRecord record) {
    PictureView view;
    view.record = &record;
    view.width = record.width;
    view.height = record.height;
    if (paint) paint->AddPicture(&view, name);
    FreePictureRecord(&record);
}
