// A picture record that frees its blocks when the test is done with it.
#pragma once
#include "engine/picture_record.h"

struct OwnedPicture : PictureRecord {
    OwnedPicture() = default;
    OwnedPicture(const OwnedPicture&) = delete;
    OwnedPicture& operator=(const OwnedPicture&) = delete;
    ~OwnedPicture() { FreePictureRecord(this); }
};
