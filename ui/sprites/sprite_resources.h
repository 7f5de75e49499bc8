#pragma once

namespace tovarin::ui {

// The sprite images and the night-sky picture live in a static library, whose
// compiled-in resources are only registered once something asks for them. Call
// this before loading ":/sprites/..." (any number of times; later calls do nothing).
void InitSpriteResources();

}  // namespace tovarin::ui
