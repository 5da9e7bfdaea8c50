#include "align/AlignSession.h"

#include "lang/Catalogue.h"

namespace kov::align {

AlignSession::AlignSession(const AlignSite& site, bool automatic) : site_(site), automatic_(automatic) {}

void AlignSession::add(const SolvedFrame& frame) {
  ++tried_;
  latest_ = frame;
  if (!frame.solved) {
    note_ = frame.reason;
    return;
  }
  ++solved_;
  latestSolved_ = frame;
  note_.clear();
  if (step_ == 3) {
    const Horizon horizon(site_, frame.unixSeconds, true);
    const Vector3 axis = carried(referenceAxis_, reference_, orientationOf(frame, horizon));
    Alignment a = *alignment_;
    describeAxis(site_, axis, frame.unixSeconds, true, a);
    alignment_ = a;
    return;
  }
  if (automatic_) take();
}

void AlignSession::take() {
  if (!latestSolved_) {
    note_ = textId("まだ解析できた画像がありません");
    return;
  }
  if (step_ == 1) {
    positions_ = {*latestSolved_};
    step_ = 2;
    note_.clear();
    return;
  }
  if (step_ != 2) return;
  positions_.push_back(*latestSolved_);
  const Alignment a = measureAlignment(site_, positions_, true, latestSolved_->unixSeconds);
  if (!a.measured) {
    note_ = a.reason;
    positions_.pop_back();
    return;
  }
  alignment_ = a;
  referenceAxis_ = a.axis;
  reference_ = orientationOf(*latestSolved_, Horizon(site_, latestSolved_->unixSeconds, true));
  step_ = 3;
  note_.clear();
}

void AlignSession::restart() {
  step_ = 1;
  positions_.clear();
  alignment_.reset();
  note_.clear();
}

}  // namespace kov::align
