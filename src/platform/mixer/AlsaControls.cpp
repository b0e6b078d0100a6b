// SPDX-License-Identifier: GPL-3.0-or-later
#include <deque>

#include "platform/mixer/AlsaVolumes.h"
#include "platform/sound/AlsaLibrary.h"

namespace sound {

namespace {

// The simple mixers of `default` and of every card, open for the whole run.
class LibraryControls final : public AlsaControls {
 public:
  // `default` is attached before the cards, which gives Elements() its promised order. A device
  // that fails to attach adds nothing and does not stop the others.
  explicit LibraryControls(const AlsaLibrary& alsa) : alsa_(alsa) {
    Attach("default", "default");
    int card = -1;
    // Starting from -1 asks for the first card; the library sets -1 again after the last one.
    while (alsa_.snd_card_next(&card) == 0 && card >= 0) {
      char* name = nullptr;
      const std::string device = "hw:" + std::to_string(card);
      if (alsa_.snd_card_get_name(card, &name) == 0 && name != nullptr) {
        Attach(device, name);
        // The library allocates the name and leaves freeing it to the caller; Attach has copied it
        // by then.
        free(name);
      } else {
        Attach(device, device);
      }
    }
  }

  // Closing can still report elements as removed to ElementEvent. The members outlive this body,
  // so the entries it writes to are still there.
  ~LibraryControls() override {
    for (snd_mixer_t* m : mixers_)
      alsa_.snd_mixer_close(m);
  }

  LibraryControls(const LibraryControls&) = delete;
  LibraryControls& operator=(const LibraryControls&) = delete;

  const std::vector<AlsaElement>& Elements() const override { return elements_; }

  // `element` is an index into Elements() and is not checked.
  bool Get(std::size_t element, int channel, long& raw) override {
    Entry& e = entries_[element];
    // Another program may have moved the volume since; take its news first.
    alsa_.snd_mixer_handle_events(e.mixer);
    // Tested only after the events are handled, since handling them is what may clear the pointer.
    if (e.elem == nullptr) return false;
    return alsa_.snd_mixer_selem_get_playback_volume(e.elem, Channel(channel), &raw) == 0;
  }

  bool Set(std::size_t element, int channel, long raw) override {
    Entry& e = entries_[element];
    alsa_.snd_mixer_handle_events(e.mixer);
    if (e.elem == nullptr) return false;
    // A mono element ignores `channel`: one raw value goes to all of its channels.
    if (!elements_[element].stereo)
      return alsa_.snd_mixer_selem_set_playback_volume_all(e.elem, raw) == 0;
    return alsa_.snd_mixer_selem_set_playback_volume(e.elem, Channel(channel), raw) == 0;
  }

 private:
  struct Entry {
    snd_mixer_t* mixer;
    snd_mixer_elem_t* elem;  // null once the element went away (a card unplugged)
  };

  static snd_mixer_selem_channel_id_t Channel(int channel) {
    return channel == 1 ? SND_MIXER_SCHN_FRONT_RIGHT : SND_MIXER_SCHN_FRONT_LEFT;
  }

  // A plain C callback without an object, so it finds the Entry through the element's private
  // pointer, set in Attach.
  static int ElementEvent(snd_mixer_elem_t* elem, unsigned int mask) {
    // The remove mask has all bits set, so it is compared whole; a bit test would also match
    // ordinary value changes.
    if (mask == SND_CTL_EVENT_MASK_REMOVE) {
      if (auto* entry = static_cast<Entry*>(Alsa()->snd_mixer_elem_get_callback_private(elem)))
        entry->elem = nullptr;
    }
    return 0;
  }

  void Attach(const std::string& device, const std::string& source) {
    snd_mixer_t* mixer = nullptr;
    if (alsa_.snd_mixer_open(&mixer, 0) < 0) return;
    // The order matters: the simple element class must be registered before load, or there would
    // be no simple elements to list.
    if (alsa_.snd_mixer_attach(mixer, device.c_str()) < 0 ||
        alsa_.snd_mixer_selem_register(mixer, nullptr, nullptr) < 0 ||
        alsa_.snd_mixer_load(mixer) < 0) {
      alsa_.snd_mixer_close(mixer);
      return;
    }
    // Reading news must never wait: only what is already there is taken.
    snd_hctl_t* hctl = nullptr;
    if (alsa_.snd_mixer_get_hctl(mixer, device.c_str(), &hctl) == 0)
      alsa_.snd_hctl_nonblock(hctl, 1);
    mixers_.push_back(mixer);
    for (snd_mixer_elem_t* elem = alsa_.snd_mixer_first_elem(mixer); elem != nullptr;
         elem = alsa_.snd_mixer_elem_next(elem)) {
      if (!alsa_.snd_mixer_selem_is_active(elem) ||
          !alsa_.snd_mixer_selem_has_playback_volume(elem))
        continue;
      AlsaElement info;
      info.source = source;
      info.name = alsa_.snd_mixer_selem_get_name(elem);
      info.index = alsa_.snd_mixer_selem_get_index(elem);
      alsa_.snd_mixer_selem_get_playback_volume_range(elem, &info.min, &info.max);
      // Joined channels share one volume, so an element counts as stereo only if its right channel
      // exists and can be set by itself.
      info.stereo = !alsa_.snd_mixer_selem_is_playback_mono(elem) &&
                    !alsa_.snd_mixer_selem_has_playback_volume_joined(elem) &&
                    alsa_.snd_mixer_selem_has_playback_channel(elem, SND_MIXER_SCHN_FRONT_RIGHT);
      // Both lists grow together, so one index names the same element in each.
      elements_.push_back(info);
      entries_.push_back({mixer, elem});
      alsa_.snd_mixer_elem_set_callback_private(elem, &entries_.back());
      alsa_.snd_mixer_elem_set_callback(elem, &ElementEvent);
    }
  }

  const AlsaLibrary& alsa_;
  // One handle for each attached device, owned here; the entries of that device share it.
  std::vector<snd_mixer_t*> mixers_;
  std::vector<AlsaElement> elements_;
  std::deque<Entry> entries_;  // a deque, so the element callbacks' pointers stay put
};

}  // namespace

std::unique_ptr<AlsaControls> OpenAlsaControls() {
  const AlsaLibrary* alsa = Alsa();
  if (alsa == nullptr) return nullptr;
  auto controls = std::make_unique<LibraryControls>(*alsa);
  // Without a single usable element the object is dropped, which closes the mixers it had opened.
  if (controls->Elements().empty()) return nullptr;
  return controls;
}

}  // namespace sound
