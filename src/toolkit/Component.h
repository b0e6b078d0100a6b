// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <vector>

#include "toolkit/Types.h"

namespace tk {

enum TComponentStateFlag : unsigned {
  csLoading = 1u << 0,    // being built from a stored layout; Loaded() ends it
  csDesigning = 1u << 1,  // hosted by a form designer: record values only
  csDestroying = 1u << 2,
};
using TComponentState = unsigned;

// The base of everything a form owns. An owner frees what it owns, in reverse
// order of creation, when it goes itself.
class TComponent : public TObject {
 public:
  explicit TComponent(TComponent* owner);
  ~TComponent() override;
  TComponent(const TComponent&) = delete;
  TComponent& operator=(const TComponent&) = delete;

  TComponent* Owner() const { return owner_; }
  const std::vector<TComponent*>& Components() const { return components_; }
  int ComponentCount() const { return int(components_.size()); }

  const std::string& Name() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }
  TComponent* FindComponent(const std::string& name) const;

  TComponentState ComponentState() const { return state_; }
  bool IsDesigning() const { return (state_ & csDesigning) != 0; }
  bool IsLoading() const { return (state_ & csLoading) != 0; }
  // Marks this component and everything it owns as hosted by a designer.
  void SetDesigning(bool designing);
  void BeginLoading() { state_ |= csLoading; }

  // Called once the stored properties are all set; clears csLoading.
  virtual void Loaded();

 protected:
  void SetComponentStateFlag(unsigned flag, bool on) {
    state_ = on ? (state_ | flag) : (state_ & ~flag);
  }

 private:
  void Insert(TComponent* c) { components_.push_back(c); }
  void Remove(TComponent* c);

  TComponent* owner_;
  std::vector<TComponent*> components_;
  std::string name_;
  TComponentState state_ = 0;
};

}  // namespace tk
