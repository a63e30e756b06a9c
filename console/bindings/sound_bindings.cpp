// sfx and music: arguments checked and passed to the sound engine.
#include "console/bindings/api_bindings.h"
#include "console/bindings/binding_args.h"
#include "console/machine/cart.h"
#include "console/machine/machine_record.h"
#include "console/machine/pstate.h"
#include "console/run/run_record.h"
#include "console/run/run_state.h"
#include "console/run/spend_cpu.h"
#include "engine/data/math.h"
#include "engine/tarq.h"
#include "script/api/api.h"
#include "sound/play/play.h"
#include "sound/sound.h"

namespace {

// A suspended program leaves the audio-pause word set: with no cart
// running, a sound call first stops everything and clears it.
void clear_audio_pause() {
  // Music is stopped before all sounds. The word is then cleared, so later calls return at this
  // test.
  if (run_state().running || !tarq_audio_pause()) return;
  cmusic_stop(0, 0);
  tarq_stop_all_sounds();
  tarq_set_audio_pause(0);
}

}  // namespace

int kx_sfx(lua_State* L) {
  clear_audio_pause();
  int top = lua_gettop(L);
  // A call with no arguments, or with no cart loaded, does nothing.
  if (top == 0 || !pstate().cart) return 0;
  int32_t channel = -1;
  if (top >= 2) {
    int32_t v = lua_tonumberx(L, 2, nullptr);
    // Only channels -2 to 3 are accepted, which is raw -0x20000 up to below 0x40000. Anything
    // outside that returns silently. The shift floors, so -1.5 becomes -2.
    if (v < -0x20000 || v >= 0x40000) return 0;
    channel = v >> 16;
  }
  int32_t offset = tovo_arg_int(L, 3), length = tovo_arg_int(L, 4);
  // Channel -2 asks for a stop by effect number. The -1 and -2 effect cases pass -1 to the engine
  // in its place.
  int32_t c = channel == -2 ? -1 : channel;
  int32_t nv = lua_tonumberx(L, 1, nullptr);
  int32_t n = nv >> 16;
  tovo_sfx* effects = pstate().cart->sfx;
  if (n == -1) {
    tarq_play_sfx_ex(nullptr, 0, 0, pstate().cart, c);
  } else if (n == -2) {
    tarq_release_looping_tovo_channel(c);
  } else if (channel == -2) {
    // The unsigned compare also rejects negative numbers. Only indices from 0 to TOVO_SFX_COUNT-1
    // are stopped, and anything else is ignored.
    if (static_cast<uint32_t>(nv) < static_cast<uint32_t>(TOVO_SFX_COUNT << 16)) tarq_stop_sfx(&effects[n]);
  } else {
    // On the play path, both the effect index and the note offset are clamped, so any number picks
    // a valid effect. The effect is stopped before it restarts, and only this path charges 16.
    int32_t k = tarq_clamp(n, 0, TOVO_SFX_COUNT - 1);
    tarq_stop_sfx(&effects[k]);
    tarq_play_sfx_ex(&effects[k], tarq_clamp(offset, 0, TOVO_SFX_NOTES - 1), length, pstate().cart, channel);
    spend_cpu(16);
  }
  return 0;
}

int kx_music(lua_State* L) {
  clear_audio_pause();
  int32_t nv = lua_tonumberx(L, 1, nullptr);
  int32_t fade = tovo_arg_int(L, 2), mask = tovo_arg_int(L, 3);
  // Only numbers in [-1.0, 0) stop the music, with the given fade. Other negative numbers clamp to
  // pattern 0 and play. The 16-unit charge applies even when there is no cart.
  if (nv >= -0x10000 && nv < 0) {
    cmusic_stop(0, fade);
  } else if (pstate().cart) {
    int32_t pattern = tarq_clamp(nv >> 16, 0, TOVO_PATTERNS - 1);
    tarq_play_tovo_song(pstate().cart, pattern, fade);
    tarq_set_music_channel_mask(mask);
  }
  spend_cpu(16);
  return 0;
}
