// The picture and canvas entities the object module's create calls make.
#pragma once
#include "engine/object_module.h"

class StockEntityMaker : public EntityMaker {
public:
    // A picture entity showing the view, sized to it; null without a view.
    PictureEntity* MakePicture(const PictureView* view) override;
    // A canvas cleared to the colour key; null when the size cannot be made.
    CanvasEntity* MakeCanvas(int width, int height, uint32_t colorKey,
                             FontRenderer* renderer) override;
};
