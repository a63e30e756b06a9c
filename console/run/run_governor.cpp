// CPU counters and the frame-rate governor.
#include <cstdint>

#include "console/run/run.h"
#include "console/run/run_record.h"
#include "console/run/run_state.h"
#include "console/run/spend_cpu.h"
#include "engine/config.h"
#include "engine/platform/events.h"
#include "engine/tarq.h"
#include "script/vm/cpu.h"

namespace {

// The budget used when target_fps is zero or negative.
constexpr int32_t FALLBACK_BUDGET = 279620;
// The cost assumed when the cycle marks are out of order; it is larger than both RAISE_COST and
// SPARE_COST, so it blocks a raise and a spare report.
constexpr int32_t NO_COST = 0x100000;
// One whole frame budget in the 16.16 units of cycles_2_frame_capacity; RAISE_COST is
// 0xfc00/0x10000 ≈ 0.984 of a frame, and SPARE_COST is ≈ 0.969.
constexpr int32_t WHOLE_BUDGET = 0x10000;
constexpr int32_t RAISE_COST = 0xfc00;
constexpr int32_t SPARE_COST = 0xf800;
constexpr int32_t DROP_WINDOW_MS = 2000;
constexpr int32_t DROP_PENALTY_MAX = 5;
constexpr int32_t HOST_LOAD_MAX = 16;

// Written into the TOVO_PERF_CODE word of the current perf entry.
enum { CODE_SPARE = 2, CODE_DROP = 8, CODE_HALVE = 9, CODE_DROP_AGAIN = 10, CODE_RAISE = 11 };

int32_t frame_budget() { return run_state().target_fps > 0 ? TOVO_CPU_HZ / run_state().target_fps : FALLBACK_BUDGET; }

}  // namespace

int32_t get_cpu_cycles_since_flip(int which) { return which == 0 ? tovo_program_cycles() : run_state().spend_counter; }

// Gives cycles as a 16.16 fraction of one frame's budget: cycles equal to the budget give 65536,
// and half of it gives 32768. The product is taken in 64 bits and clamped to the int32 range.
int32_t cycles_2_frame_capacity(int32_t cycles) {
  long long q = static_cast<long long>(cycles) * 65536 / frame_budget();
  return q > INT32_MAX ? INT32_MAX : q < INT32_MIN ? INT32_MIN : static_cast<int32_t>(q);
}

// The average counts only nonzero history slots, so a history that is not yet full does not pull
// it down.
void tovo_govern_frame_rate(int32_t fps, int32_t now, int32_t active, int32_t sleep_ms) {
  tovo_run_state& r = run_state();
  for (int i = 0; i + 1 < TOVO_FPS_HISTORY; i++) r.fps_history[i] = r.fps_history[i + 1];
  r.fps_history[TOVO_FPS_HISTORY - 1] = fps;
  long long sum = 0;
  int counted = 0;
  for (int32_t f : r.fps_history) {
    sum += f;
    counted += f != 0;
  }
  long long average = sum / (counted ? counted : 1);

  int32_t e = NO_COST;
  if (r.mark_cycles[2] > r.mark_cycles[0]) {
    int32_t cost = cycles_2_frame_capacity(r.mark_cycles[2] - r.mark_cycles[0]);
    e = cost;
    // e keeps the larger of this frame's cost and the last one's, so one cheap frame after a
    // costly one cannot allow a raise.
    if (r.last_cost != 0 && r.last_cost > e) e = r.last_cost;
    r.previous_cost = r.last_cost;
    r.last_cost = cost;
    // Frames run late: two in a row of a 60 fps cart that needed more than
    // their budget took two slices each, so the cart ran at half its rate
    // while stat(7) still said 60. Halving the rate gives the cart its
    // update calls at full speed, with one draw for every two.
    if (r.current_fps == 60 && r.target_fps == 60 && cost > WHOLE_BUDGET && r.previous_cost > WHOLE_BUDGET)
      r.halve_request = 1;
  }
  // Host load in ms: sleep, drop penalty, the time between marks 0 and 2 and the host draw time;
  // it stays 0 when the marks are out of order.
  long long host = 0;
  if (r.mark_time[0] <= r.mark_time[2])
    host = static_cast<long long>(sleep_ms) + r.drop_penalty +
           (static_cast<long long>(r.mark_time[2]) - r.mark_time[0]) + (r.host_draw_ms > 0 ? r.host_draw_ms : 0);
  // With host control off, the average and host-load tests never force a drop and never block a
  // raise.
  if (r.host_framerate_control == 0) {
    average = 10000;
    host = 0;
  }

  int32_t code = 0;
  // Halving happens only while the rate is at target. The request is cleared on both branches, so
  // it never outlives the frame it was raised for.
  if (r.halve_request && r.current_fps == r.target_fps) {
    r.current_fps /= 2;
    code = CODE_HALVE;
    r.halve_request = 0;
  } else {
    r.halve_request = 0;
    // A second drop within DROP_WINDOW_MS while active raises drop_penalty (capped at 5), which
    // adds to the host load and so makes the next raise harder.
    if (r.current_fps == 60 && r.target_fps == 60 && average < 60) {
      r.current_fps = 30;
      code = CODE_DROP;
      if (active && static_cast<int64_t>(now) - r.drop_time < DROP_WINDOW_MS) {
        if (r.drop_penalty < DROP_PENALTY_MAX) r.drop_penalty++;
        code = CODE_DROP_AGAIN;
      }
      r.drop_time = now;
    } else if (r.current_fps < r.target_fps) {
      // Example: target 60, average 60, host 12 ms and e = 0xf000 gives 0xf000 < RAISE_COST, so
      // the rate returns to 60 with CODE_RAISE.
      if (average >= r.target_fps && (r.target_fps == 30 || host <= HOST_LOAD_MAX)) {
        if (e < RAISE_COST) {
          r.current_fps = r.target_fps;
          code = CODE_RAISE;
        }
      } else if (e < SPARE_COST) {
        // Only recorded; the rate does not change.
        code = CODE_SPARE;
      }
    }
  }
  r.perf[r.perf_index][TOVO_PERF_CODE] = code;
}

void update_frame_rate() {
  int32_t active = tarq_system_is_active();
  int32_t sleep_ms = active ? cconfig.foreground_sleep_ms : cconfig.background_sleep_ms;
  tovo_govern_frame_rate(tarq_get_fps(), tovo_clock(), active, sleep_ms);
}
