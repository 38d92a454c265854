#pragma once
// The autoplay bot (`--autoplay`) and the summary line every run prints.
//
// The bot plays only through the input path a player has: it presses and
// lifts the one touch of kelp::InputRouter exactly as the mouse does, on the
// title's start button, on panel and unlock buttons it can pay for, and on
// the water at the boss or the fish nearest the main cannon. It reads the
// game's state to choose where to tap, never changes it directly.
//
// It runs as an update of the director's scheduler with the lowest priority,
// so its touches land at the start of a frame's tick, where the window's
// events would have been handled. A touch goes down in one frame and up in
// the next. Main thread only.
#include "kelp/math/AffineTransform.h"
#include "kelp/math/Geometry.h"
#include "kelp/math/Vec2.h"

#include <string>
#include <vector>

namespace kelp {
class Application;
class InputRouter;
class MenuItem;
class Node;
struct Size;
} // namespace kelp
class GameLayer;

class Autoplay {
public:
    static constexpr const char* kOptionName = "autoplay";
    /// Seconds between the bot's shots and between its purchases.
    static constexpr float kShotInterval = 0.1f;
    static constexpr float kPurchaseInterval = 0.15f;
    /// Seconds between taps on the title and on pop-ups.
    static constexpr float kMenuInterval = 0.5f;
    /// Seconds between the bot's taps on skill buttons and laser aims.
    static constexpr float kSkillInterval = 0.3f;

    /// Registers `--autoplay` with the application (before run()).
    static void registerOption(kelp::Application& app);
    /// Starts the bot when the run asked for it; true when it runs.
    static bool startIfRequested(kelp::Application& app);

    /// The running bot, or null.
    static Autoplay* getInstance();
    /// Starts a bot tapping through `input` (replaces a running one).
    static Autoplay* start(kelp::InputRouter& input);
    static void stop();

    /// One frame of the bot.
    void tick(float dt);

    /// Counts of what the bot did.
    int getStartTaps() const { return startTaps; }
    int getShotTaps() const { return shotTaps; }
    int getPurchaseTaps() const { return purchaseTaps; }
    int getPopupTaps() const { return popupTaps; }
    int getSkillTaps() const { return skillTaps; }
    int getUpgradeTaps() const { return upgradeTaps; }
    int getGuideTaps() const { return guideTaps; }

    /// "summary: stage=.. coins=.. crystals=.. main=.. vice=slot:level,.. fish=..
    /// bosses_caught=.. bosses_escaped=.. skills=0:n,1:n,2:n,3:n" for the
    /// current progress and the counts of this process's battle (skills: the
    /// uses of each skill id, gifts included); a rendered run adds
    /// " frame_ms=M/P", the median and 99th percentile of its frames' wall time.
    static std::string summaryLine();
    /// Writes the summary line to stdout (and flushes it).
    static void printSummary();

    /// Whether a world point lies on a visible, enabled item of a running
    /// menu under `root`.
    static bool isOverControl(kelp::Node* root, const kelp::Vec2& point);
    /// The same question for many points: the controls' boxes as they are
    /// now, gathered at the first question (most decisions ask none).
    class Controls {
    public:
        explicit Controls(kelp::Node* root) : root(root) {}
        bool contain(const kelp::Vec2& point);

    private:
        struct Box {
            kelp::AffineTransform worldToItem;
            kelp::Size size;
        };
        kelp::Node* root;
        bool gathered = false;
        std::vector<Box> boxes;
    };
    /// The centre of a node's content box in world space: where a tap lands on it.
    static kelp::Vec2 centreOf(const kelp::Node* node);
    /// Shown, enabled and on the running screen: a tap on it would act.
    static bool canTap(const kelp::MenuItem* item);
    /// A point on open water, clear of the edges and of the bottom strip.
    static bool isOnWater(const kelp::Vec2& point, const kelp::Size& window);

private:
    explicit Autoplay(kelp::InputRouter& input) : input(input) {}
    void tap(const kelp::Vec2& point);
    bool tapTitle();
    bool tapPopup(GameLayer* layer);
    /// A tutorial step, a gift, the offline award, the exit question or the
    /// phone-credit dialog answered as a player would (AutoplayGuide.cpp).
    bool tapGuideOrDialog(GameLayer* layer);
    bool tapPurchase(GameLayer* layer);
    bool tapTarget(GameLayer* layer);
    /// A skill button worth pressing, or the aim of a charged laser
    /// (AutoplaySkills.cpp).
    bool tapSkill(GameLayer* layer);
    // The upgrade screen (AutoplayUpgrade.cpp): true when the frame was used.
    bool tickUpgrade(GameLayer* layer, float dt);
    bool openUpgrade(GameLayer* layer);
    bool shopInUpgrade();
    void startDrag(const kelp::Vec2& from, float dy);
    void continueDrag();

    kelp::InputRouter& input;
    bool holding = false; ///< the bot's touch is down
    kelp::Vec2 heldPoint;
    float shotCooldown = 0.0f;
    float purchaseCooldown = 0.0f;
    float menuCooldown = 0.0f;
    float skillCooldown = 0.0f;
    int panelTurn = 0;            ///< alternates the panels' purchases
    float upgradeCooldown = 0.0f; ///< until the next look into the upgrade screen
    int dragFrames = 0;           ///< frames of the drag in progress still to move
    kelp::Vec2 dragPoint;
    float dragStep = 0.0f;
    float sinceUpgradeOpened = 0.0f;
    int upgradeTaps = 0;
    int startTaps = 0;
    int shotTaps = 0;
    int purchaseTaps = 0;
    int popupTaps = 0;
    int skillTaps = 0;
    int guideTaps = 0;
};
