// The figure builder the game registered.
#include "platform/render/figures.h"

namespace hp {
namespace {
Figures::Builder& FigureBuilderSlot() {
  static Figures::Builder builder;
  return builder;
}
}  // namespace

void Figures::Register(Builder build) { FigureBuilderSlot() = std::move(build); }
const Figures::Builder& Figures::Current() { return FigureBuilderSlot(); }

}  // namespace hp
