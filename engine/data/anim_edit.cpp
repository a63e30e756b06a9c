/*
 * Edits and samples keyframe channels, each holding count keys as three parallel arrays: times in
 * ascending order, values packed value_size bytes apart, and one interpolation word per key.
 * Insertion and deletion shift all three arrays together, so the order holds. Every sampler first
 * finds, by binary search, the last key at or before t, then either holds that key or blends it
 * with the next. Actors carry three three-float channels, a channel per bone and a command
 * channel. The bone sampler writes four floats per bone into a pose array, then an anchor entry
 * taken from the latest command-2 state.
 */
#include "engine/data/anim_edit.h"

#include <cmath>
#include <cstring>

namespace {

const float* value_at(const tarq_anim_channel* c, int32_t i) {
  return reinterpret_cast<const float*>(c->values + (size_t)i * (size_t)c->value_size);
}

// The fraction of the way from key lo to key lo + 1 at t, or -1 when the
// value at t is simply key lo's (before the first key, at or after the last,
// or two keys at one time).
float fraction(const tarq_anim_channel* c, int32_t lo, int32_t t) {
  if (lo >= c->count - 1 || t < c->times[0]) return -1;
  int32_t t0 = c->times[lo], t1 = c->times[lo + 1];
  if (t1 == t0) return -1;
  // Example: keys at times 10 and 20, lo 0 and t 14 give (14 - 10) / (20 - 10) = 0.4.
  return (float)((double)t - t0) / (float)((double)t1 - t0);
}

// The weight of a key d key-spacings from t: 1 at d = 0, 0 at d = ±1 and ±2, and negative between
// 1 and 2, about -0.177 at d = 1.5.
float smooth_weight(float d) { return std::cos(d * (float)M_PI / 2) * (2 - std::fabs(d)) / 2; }

}  // namespace

void tarq_clear_anim(tarq_anim* anim) {
  // A null anim is ignored; deleting the last actor each time means canim_delete_actor never has
  // to move one.
  if (!anim) return;
  while (anim->actor_count > 0) canim_delete_actor(anim, anim->actor_count - 1);
}

void canim_delete_actor(tarq_anim* anim, int32_t index) {
  if (!anim || index < 0 || index >= anim->actor_count) return;
  cactor_destroy_channels(&anim->actors[index]);
  int32_t last = anim->actor_count - 1;
  // The last actor is moved into the freed slot, so actor order is not kept and the moved actor's
  // index changes; the vacated last slot is then zeroed.
  if (index != last) anim->actors[index] = anim->actors[last];
  memset(&anim->actors[last], 0, sizeof(tarq_actor));
  anim->actor_count = last;
}

int32_t canim_channel_insert_state(tarq_anim_channel* c, int32_t t) {
  // The new key goes after every key at or before t, so one at an existing time lands after those:
  // times {0, 10, 20} with t 10 give index 2 and {0, 10, 10, 20}. Returns -1 when
  // canim_channel_set_num_states fails.
  int32_t at = 0;
  while (at < c->count && c->times[at] <= t) at++;
  int32_t n = c->count;
  if (!canim_channel_set_num_states(c, n + 1)) return -1;
  size_t vs = (size_t)c->value_size;
  memmove(c->values + (at + 1) * vs, c->values + at * vs, (size_t)(n - at) * vs);
  memmove(c->times + at + 1, c->times + at, sizeof(int32_t) * (size_t)(n - at));
  memmove(c->interpolation + at + 1, c->interpolation + at, sizeof(int32_t) * (size_t)(n - at));
  // The gap left by shifting the tail up gets a zeroed value and interpolation 0.
  memset(c->values + at * vs, 0, vs);
  c->times[at] = t;
  c->interpolation[at] = 0;
  return at;
}

void canim_channel_delete(tarq_anim_channel* c, int32_t index) {
  if (!c || index < 0 || index >= c->count) return;
  int32_t after = c->count - index - 1;
  size_t vs = (size_t)c->value_size;
  memmove(c->values + index * vs, c->values + (index + 1) * vs, (size_t)after * vs);
  memmove(c->times + index, c->times + index + 1, sizeof(int32_t) * (size_t)after);
  memmove(c->interpolation + index, c->interpolation + index + 1, sizeof(int32_t) * (size_t)after);
  c->count--;
}

void canim_channel_clear(tarq_anim_channel* c) {
  // Only the count is reset; the arrays keep their storage.
  if (c) c->count = 0;
}

int32_t canim_channel_index_for_t(const tarq_anim_channel* c, int32_t t) {
  // Keeps times[lo] <= t < times[hi] and returns the last key at or before t: times {0, 10, 20}
  // with t 15 end at lo 1. A single key, or t at or before the first key, gives 0.
  if (c->count <= 1 || t <= c->times[0]) return 0;
  int32_t lo = 0, hi = c->count, mid = c->count / 2;
  while (hi - lo > 1) {
    if (t < c->times[mid]) hi = mid;
    else lo = mid;
    mid = lo + (hi - lo) / 2;
  }
  return lo;
}

int32_t canim_channel_index_for_command(const tarq_anim_channel* c, int32_t t, int32_t command) {
  if (c->count <= 0) return -1;
  auto command_of = [c](int32_t i) {
    int32_t word;
    memcpy(&word, c->values + (size_t)i * (size_t)c->value_size, sizeof word);
    return word;
  };
  // A key's command is the first four bytes of its value. The search runs back from the key at t
  // to the first key, then forward from that same key, so the latest match at or before t wins and
  // a later one is taken only when none precedes.
  int32_t from = 0;
  if (c->count > 1 && t > c->times[0]) {
    from = canim_channel_index_for_t(c, t);
    for (int32_t i = from; i >= 0; i--)
      if (command_of(i) == command) return i;
  }
  for (int32_t i = from; i < c->count; i++)
    if (command_of(i) == command) return i;
  return -1;
}

void canim_channel_evaluate(const tarq_anim_channel* c, int32_t t, float* out) {
  // Three floats are written; an empty channel leaves out untouched.
  if (c->count <= 0) return;
  int32_t lo = canim_channel_index_for_t(c, t);
  const float* a = value_at(c, lo);
  float f = fraction(c, lo, t);
  if (f < 0) {
    for (int k = 0; k < 3; k++) out[k] = a[k];
    return;
  }
  const float* b = value_at(c, lo + 1);
  for (int k = 0; k < 3; k++) out[k] = a[k] * (1 - f) + b[k] * f;
}

void canim_channel_evaluate_nonlinear(const tarq_anim_channel* c, int32_t t, float* out) {
  if (c->count <= 0) return;
  int32_t lo = canim_channel_index_for_t(c, t);
  float f = fraction(c, lo, t);
  if (f < 0) {
    const float* a = value_at(c, lo);
    for (int k = 0; k < 3; k++) out[k] = a[k];
    return;
  }
  // The four keys lo - 1 to lo + 2, clamped so the end keys repeat, are weighted at distances -1 -
  // f, -f, 1 - f and 2 - f. At f 0 the weights are 0, 1, 0, 0, giving exactly key lo; at f 0.5
  // about -0.177, 0.530, 0.530, -0.177, summing to 0.707.
  float weight[4], total = 0;
  const float* v[4];
  for (int j = 0; j < 4; j++) {
    int32_t i = lo - 1 + j;
    if (i < 0) i = 0;
    if (i > c->count - 1) i = c->count - 1;
    v[j] = value_at(c, i);
    weight[j] = smooth_weight((float)(j - 1) - f);
    total += weight[j];
  }
  // Normalised by the plain sum of the weights, so that a run of equal keys
  // stays at its value between them: the outer weights are negative, and
  // the sum of their absolute values would halve a constant run midway
  // between two keys.
  float scale = total != 0 ? 1 / total : 0;
  for (int k = 0; k < 3; k++) {
    float sum = 0;
    for (int j = 0; j < 4; j++) sum += v[j][k] * weight[j];
    out[k] = sum * scale;
  }
}

void cactor_evaluate(const tarq_actor* a, int32_t t, float* out1, float* out2, float* out3) {
  float* out[3] = {out1, out2, out3};
  for (int k = 0; k < 3; k++) {
    // Channel 0 starts at 1, 1, 1 and the others at 0, 0, 0; these stay when a channel has no
    // keys.
    float start = k == 0 ? 1.0f : 0.0f;
    out[k][0] = out[k][1] = out[k][2] = start;
    canim_channel_evaluate(&a->channel[k], t, out[k]);
  }
}

void cactor_evaluate_bones(const tarq_actor* a, int32_t t, float* pose) {
  // Each bone fills four floats at pose + 4 * i; a bone with no channel or no keys keeps its entry
  // as it was.
  for (int32_t i = 0; i < a->bone_count; i++) {
    const tarq_anim_channel* c = a->bones ? a->bones[i] : nullptr;
    if (!c || c->count <= 0) continue;
    int32_t lo = canim_channel_index_for_t(c, t);
    float* entry = pose + 4 * i;
    // Interpolation 1 on the key at or before t holds that key's value until the next key.
    float f = c->interpolation[lo] == 1 ? -1 : fraction(c, lo, t);
    if (f < 0) {
      size_t bytes = c->value_size < 16 ? (size_t)c->value_size : 16;  // one pose entry at most
      memcpy(entry, c->values + (size_t)lo * (size_t)c->value_size, bytes);
      continue;
    }
    const float* p = value_at(c, lo);
    const float* q = value_at(c, lo + 1);
    for (int k = 0; k < 4; k++) entry[k] = p[k] * (1 - f) + q[k] * f;
  }
  const tarq_anim_channel* cmd = &a->command;
  // With no key whose command word is 2, the anchor entry is not written.
  int32_t s = canim_channel_index_for_command(cmd, t, 2);
  if (s < 0) return;
  const uint8_t* state = cmd->values + (size_t)s * (size_t)cmd->value_size;
  // The anchor follows the bone entries, so pose needs bone_count + 1 entries of four floats when
  // such a key exists; its first three floats are the state's bytes 12 to 23.
  float* anchor = pose + 4 * a->bone_count;
  memcpy(&anchor[0], state + 12, 3 * sizeof(float));
  memcpy(&anchor[3], state + 4, sizeof(float));  // the anchor bone word, as it is
}
