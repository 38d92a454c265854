#pragma once
// The battle on every window shape. The design is 960 wide and 540 high at
// 16:9; other shapes keep the width and change the visible height (411 at
// 21:9, 720 at 4:3, more on a tall window). Pieces that belong to the top
// edge keep their 16:9 distance from the visible top (fromTop, followTop);
// the upgrade-screen button keeps the left edge's middle unless a short
// window would put it under the vice panel. Banners show one at a time
// (BannerBoard), below the top HUD, and the value labels of caught fish keep
// clear of each other and of the HUD (LabelSpacer).
//
// The layout owns the board, the spacer and the list of top-anchored pieces.
// The window's size and the HUD it keeps clear of are the battle's: it reads
// them through the Battle it is handed, which must outlive it. When the
// window changes shape the battle moves the top-anchored pieces with
// followTopEdge and places the rest by the same rules.
#include "battle/BannerBoard.h"
#include "battle/LabelSpacer.h"

#include "kelp/base/Ref.h"
#include "kelp/math/AffineTransform.h"
#include "kelp/math/Geometry.h"
#include "kelp/math/Vec2.h"
#include "kelp/scene/Node.h"

#include <cstddef>
#include <functional>
#include <vector>

/// The layout's own state: the banner board, the value-label spacer and the
/// pieces placed from the top edge.
struct ScreenLayoutState {
    BannerBoard banners;
    LabelSpacer valueLabels;
    /// Children of the layer placed from the top edge (held: some leave it).
    std::vector<kelp::RefPtr<kelp::Node>> topAnchored;
};

class ScreenLayout {
public:
    /// What the layout reads of the battle it places.
    class Battle {
    public:
        /// The window's size in design points as the battle is laid out now.
        virtual const kelp::Size& getWinSize() const = 0;
        /// The two upgrade panels (null before they are built): banners keep
        /// below them where they reach over the banner, value labels off them.
        virtual const kelp::Node* layoutMainPanel() const = 0;
        virtual const kelp::Node* layoutVicePanel() const = 0;
        /// The upgrade-screen button's menu: value labels keep off it.
        virtual const kelp::Node* layoutUpgradeMenu() const = 0;

    protected:
        virtual ~Battle() = default;
    };

    /// Where the two upgrade panels sit on the 16:9 design (see fromTop).
    static constexpr float kMainPanelY = 436.0f;
    static constexpr float kVicePanelY = 368.0f;
    /// The bottom bar and the cannons reach up to here.
    static constexpr float kBottomBarTop = 64.0f;

    explicit ScreenLayout(Battle& battle) : battle(battle) {}
    ScreenLayout(const ScreenLayout&) = delete;
    ScreenLayout& operator=(const ScreenLayout&) = delete;

    /// A height of the 16:9 design, kept at the same distance below the visible top.
    float fromTop(float designY) const;
    /// Returns `node`, which keeps its distance below the visible top when
    /// the window changes shape. The node is held: for pieces that stay.
    kelp::Node* followTop(kelp::Node* node);
    /// The visible top moved by `dy`: every piece from followTop moves with it.
    void followTopEdge(float dy);
    /// The scale that makes a picture drawn for 16:9 cover a window of this size.
    static float coverScale(const kelp::Size& window);
    /// The upgrade-screen button's centre: the left edge's middle, lowered
    /// when a short window would put it under the vice panel.
    kelp::Vec2 upgradeButtonPosition() const;
    /// A banner's centre height: `wanted` (where it belongs), lowered clear of
    /// the top HUD and of the panels for a banner of that half size, centred
    /// across the screen.
    float bannerY(float wanted, float halfHeight, float halfWidth) const;

    /// One banner at a time: see BannerBoard.
    BannerBoard::Posted postBanner(BannerBoard::Kind kind, float seconds, std::function<void()> show,
                                   std::function<void()> hide);
    void updateBanners(float dt);
    /// Ends the banner showing now if it is of `kind`.
    void endBanner(BannerBoard::Kind kind);
    /// The battle is going: the banners' nodes go with its children.
    void abandonBanners();
    const BannerBoard& banners() const { return state.banners; }

    /// Moves a rising value label to a free place clear of the HUD (or hides it).
    void placeValueLabel(kelp::Node* label, float rise);
    /// What value labels must not cover: the panels, the upgrade button, the bars.
    std::vector<kelp::Rect> hudKeepOut() const;

private:
    friend struct GameLayerTestAccess;

    /// What a box of hudKeepOut is worked out from, node by node: where each
    /// node sits in its parent, its size, its kind and whether it shows.
    struct NodeFacts {
        const kelp::Node* root; ///< set on the entry that starts a panel's facts
        const void* kind;
        kelp::AffineTransform toParent;
        kelp::Size size;
        bool visible;
        std::size_t children;
    };
    /// hudKeepOut, measured again only when a fact it is worked out from changed.
    const std::vector<kelp::Rect>& keptKeepOut();
    void noteFacts(std::vector<NodeFacts>& out) const;

    Battle& battle;
    ScreenLayoutState state;
    struct {
        std::vector<NodeFacts> facts, now;
        kelp::Size window;
        std::vector<kelp::Rect> boxes;
    } keepOut;
};
