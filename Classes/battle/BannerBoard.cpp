#include "battle/BannerBoard.h"

#include <algorithm>
#include <utility>

int BannerBoard::rank(Kind kind) {
    switch (kind) {
    case Kind::Tip: return 1;
    case Kind::CreditNotice: return 2;
    case Kind::BossCome:
    case Kind::Runaway: return 3;
    case Kind::StageCaption: return 4;
    }
    return 0;
}

BannerBoard::Posted BannerBoard::post(Banner banner) {
    // A newer notice of the kind showing takes its place, as a newer one always did.
    const bool renews = current_ && banner.kind == current_->kind && banner.kind != Kind::Tip;
    if (current_ && !renews && rank(banner.kind) <= rank(current_->kind)) {
        if (banner.kind == Kind::Tip) return Posted::Dropped;
        // Behind every waiting banner of its rank or higher.
        auto at = std::find_if(queue_.begin(), queue_.end(),
                               [&](const Banner& b) { return rank(b.kind) < rank(banner.kind); });
        queue_.insert(at, std::move(banner));
        return Posted::Queued;
    }
    if (current_) {
        // Cut: the banner showing goes at once and does not come back.
        Banner cut = std::move(*current_);
        current_.reset();
        if (cut.hide) cut.hide();
    }
    start(std::move(banner));
    return Posted::Shown;
}

void BannerBoard::start(Banner banner) {
    left_ = banner.seconds;
    current_ = std::move(banner);
    // Copied first: show may post (and so move) banners itself.
    std::function<void()> show = current_->show;
    if (show) show();
}

void BannerBoard::finishCurrent() {
    Banner done = std::move(*current_);
    current_.reset();
    if (done.hide) done.hide();
    while (!current_ && !queue_.empty()) {
        Banner next = std::move(queue_.front());
        queue_.pop_front();
        start(std::move(next));
    }
}

void BannerBoard::update(float dt) {
    if (!current_) return;
    left_ -= dt;
    // A microsecond of slack: frame times add up in floats.
    if (left_ <= 1e-6f) finishCurrent();
}

void BannerBoard::end(Kind kind) {
    if (current_ && current_->kind == kind) finishCurrent();
}

std::optional<BannerBoard::Kind> BannerBoard::showing() const {
    if (!current_) return std::nullopt;
    return current_->kind;
}

void BannerBoard::clear() {
    queue_.clear();
    if (!current_) return;
    Banner done = std::move(*current_);
    current_.reset();
    if (done.hide) done.hide();
}
