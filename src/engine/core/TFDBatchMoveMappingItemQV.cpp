/*
 * Building a mapping item also adds it to its move's items.
 */
#include "engine/core/TFDBatchMoveMappingItemQV.h"

TFDBatchMoveMappingItemQV::TFDBatchMoveMappingItemQV(plat::BatchMove& owner)
{
    owner.MappingItems().emplace_back(this);
}

TFDBatchMoveMappingItemQV::~TFDBatchMoveMappingItemQV() = default;
