// Makes picture and canvas entities for the object module.
#include "engine/stock_entity_maker.h"

#include <memory>

#include "engine/canvas_entity.h"
#include "engine/engine_messages.h"
#include "engine/picture_entity.h"

// Builds each entity inside a unique_ptr and hands it over with release(), so the caller owns what
// it gets, while a canvas whose Create does not answer RESULT_OK is destroyed before null is
// returned.
PictureEntity* StockEntityMaker::MakePicture(const PictureView* view) {
    if (!view) return nullptr;
    auto entity = std::make_unique<PictureEntity>();
    entity->SetPicture(view, true);
    return entity.release();
}

CanvasEntity* StockEntityMaker::MakeCanvas(int width, int height, uint32_t colorKey,
                                           FontRenderer* renderer) {
    auto canvas = std::make_unique<CanvasEntity>();
    if (canvas->Create(width, height, colorKey, renderer) != RESULT_OK) return nullptr;
    return canvas.release();
}
