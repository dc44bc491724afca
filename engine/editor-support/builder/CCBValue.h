#pragma once

// What the node loaders and the animation manager share: the codes of the
// stored positions, sizes and scales, their conversions, and the interface
// that turns handler names into member functions.

#include "engine/base/Ref.h"
#include "engine/base/math/Geometry.h"
#include "engine/base/math/Vec2.h"
#include "engine/extensions/GUI/Control.h"
#include "engine/scene2d/menus/MenuItem.h"

namespace veved2d {
class Node;
}

namespace vevedbuilder {

enum class CCBPropertyKind : int {
    Position = 0,
    Size,
    Point,
    LockedPoint,
    Scale,
    Degrees,
    Integer,
    Float,
    FloatRange,
    Bool,
    SpriteFrame,
    Texture,
    Byte,
    Color3,
    ColorRange,
    Flip,
    BlendFunc,
    FntFile,
    Text,
    FontName,
    Enumerated,
    MenuCallback,
    Animation,
    NestedFile,
    String,
    ControlCallback,
    ScaledFloat,
    FloatPair,
};

enum class CCBFloatCode : int { Zero = 0, One, MinusOne, Half, Integer, Full };
enum class CCBPlatform : int { All = 0, iOS, Mac };
enum class CCBTargetKind : int { None = 0, DocumentRoot, Owner };
enum class CCBPositionKind : int { BottomLeft = 0, TopLeft, TopRight, BottomRight, Percent, ResolutionScaled };
enum class CCBSizeKind : int { Absolute = 0, Percent, ContainerInset, WidthPercent, HeightPercent, ResolutionScaled };
enum class CCBScaleKind : int { Absolute = 0, ResolutionScaled };

// A callback handler: a member function of the target taking the node that
// runs the callback action.
using SEL_CallFuncN = void (veved2d::Ref::*)(veved2d::Node*);

// The stored point in the container's coordinates; an unknown code gives
// (0, 0).
veved2d::Vec2 absolutePosition(const veved2d::Vec2& pt, int type, const veved2d::Size& containerSize);
// value * whole / 100 truncated toward zero; a product that no 32-bit
// integer holds (or not a number) gives 0.
float truncatedPercent(float value, float whole);
// Scale x, then scale y; code 1 multiplies both by the resolution scale.
void applyRelativeScale(veved2d::Node* node, float scaleX, float scaleY, int type);

// Turns handler names of a document into member functions of a target;
// null means unresolved.
class CCBSelectorResolver {
public:
    virtual ~CCBSelectorResolver() = default;
    virtual veved2d::SEL_MenuHandler resolveMenuItemSelector(veved2d::Ref* target, const char* selectorName);
    virtual SEL_CallFuncN resolveCallFuncNSelector(veved2d::Ref* target, const char* selectorName);
    virtual veved2d::extension::Control::Handler resolveControlSelector(veved2d::Ref* target,
                                                                         const char* selectorName);
};

} // namespace vevedbuilder
