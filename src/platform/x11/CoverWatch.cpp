// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/x11/CoverWatch.h"

#include <xcb/xcb.h>

#include <cstdlib>

namespace x11 {

std::unique_ptr<CoverWatch> CoverWatch::Open(xcb_connection_t* connection, std::uint32_t window,
                                             const char** why) {
  const char* problem = nullptr;
  if (connection == nullptr || xcb_connection_has_error(connection)) {
    problem = "no X connection";
  } else if (window == 0) {
    problem = "no window";
  } else {
    // A client's events from a window are one mask, which a change replaces:
    // the toolkit's own selection is read first and kept. Errors are taken
    // here, so that they do not reach the owner's event loop.
    xcb_generic_error_t* error = nullptr;
    xcb_get_window_attributes_reply_t* attributes = xcb_get_window_attributes_reply(
        connection, xcb_get_window_attributes(connection, window), &error);
    std::free(error);
    if (attributes == nullptr) {
      problem = "the window is gone";
    } else if ((attributes->your_event_mask & XCB_EVENT_MASK_VISIBILITY_CHANGE) == 0) {
      const std::uint32_t mask = attributes->your_event_mask | XCB_EVENT_MASK_VISIBILITY_CHANGE;
      error = xcb_request_check(connection, xcb_change_window_attributes_checked(
                                                connection, window, XCB_CW_EVENT_MASK, &mask));
      if (error != nullptr) problem = "the window is gone";
      std::free(error);
    }
    std::free(attributes);
  }
  if (problem != nullptr) {
    if (why != nullptr) *why = problem;
    return nullptr;
  }
  return std::unique_ptr<CoverWatch>(new CoverWatch(window));
}

bool CoverWatch::Take(const void* event) {
  const auto* e = static_cast<const xcb_generic_event_t*>(event);
  // The top bit says the event was sent by another client, not the server:
  // only the server knows what covers the window.
  if (e == nullptr || e->response_type != XCB_VISIBILITY_NOTIFY) return false;
  const auto* v = static_cast<const xcb_visibility_notify_event_t*>(event);
  if (v->window != window_) return false;
  const bool covered = v->state == XCB_VISIBILITY_FULLY_OBSCURED;
  if (covered == covered_) return false;
  covered_ = covered;
  return true;
}

}  // namespace x11
