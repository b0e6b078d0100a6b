// SPDX-License-Identifier: GPL-3.0-or-later
#include "toolkit/Component.h"

#include <algorithm>

namespace tk {

TComponent::TComponent(TComponent* owner) : owner_(owner) {
  if (owner_) {
    owner_->Insert(this);
    // A component created under a designed owner starts out designed as well, without a separate
    // SetDesigning call.
    if (owner_->IsDesigning()) state_ |= csDesigning;
  }
}

TComponent::~TComponent() {
  state_ |= csDestroying;
  // The list is read afresh each round, since deleting one component may remove others from it and
  // would invalidate an iterator.
  while (!components_.empty()) {
    TComponent* last = components_.back();
    delete last;  // its destructor removes it from our list
  }
  if (owner_) owner_->Remove(this);
}

void TComponent::Remove(TComponent* c) {
  components_.erase(std::remove(components_.begin(), components_.end(), c), components_.end());
}

// Searches direct components only, compares names exactly and returns the first match.
TComponent* TComponent::FindComponent(const std::string& name) const {
  for (TComponent* c : components_)
    if (c->name_ == name) return c;
  return nullptr;
}

void TComponent::SetDesigning(bool designing) {
  SetComponentStateFlag(csDesigning, designing);
  for (TComponent* c : components_)
    c->SetDesigning(designing);
}

void TComponent::Loaded() {
  state_ &= ~csLoading;
}

}  // namespace tk
