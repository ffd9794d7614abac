// The operate bar "OpereateBar" (the name is spelled so: the side panel and the skin look it up
// that way): the skin picture "SystemOperateBar" that the side panel can place above the match
// list. It has nothing of its own to place.
#pragma once
#include "engine/attachable_object.h"

class COperateBar : public AttachableObject {
public:
    virtual void Layout() {}

    int OnCreate() override;
};
