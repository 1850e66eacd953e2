/*
 * Feeds a key script to the machine without blocking: NextLine splits whatever the descriptor has
 * into lines, and Run parses each into one pending action that waits until the target is settled.
 * Once the script has ended and no lines are left, EndOfScript gives qel Esc, or sends the
 * terminal end of input and later a hang-up. Stop clears all state, so later Run calls give
 * nothing.
 */
#include "host/machine/key_script_pacer.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

namespace qel {
namespace {

// From Ctrl+D to the hang-up.
constexpr std::chrono::milliseconds kEndOfInputGrace{1000};

}  // namespace

bool KeyScriptPacer::NextLine(std::string& line) {
  for (;;) {
    const size_t end = buffer_.find('\n');
    if (end != std::string::npos) {
      line = buffer_.substr(0, end);
      buffer_.erase(0, end + 1);
      if (!line.empty() && line.back() == '\r') line.pop_back();
      return true;
    }
    if (ended_) {
      if (buffer_.empty()) return false;
      line.swap(buffer_);  // a last line without its line end still counts
      buffer_.clear();
      return true;
    }
    pollfd ready{fd_, POLLIN, 0};
    // A zero timeout: when nothing is readable yet, NextLine returns false and Run waits for the
    // next call, so a pipe fed in stages never blocks the machine.
    if (poll(&ready, 1, 0) != 1) return false;
    char chunk[4096];
    const ssize_t got = read(fd_, chunk, sizeof chunk);
    if (got < 0 && errno == EINTR) continue;
    // End of file and a read error both end the script; a buffered tail without its line end is
    // still returned on the next pass.
    if (got <= 0) {
      ended_ = true;
    } else {
      buffer_.append(chunk, static_cast<size_t>(got));
    }
  }
}

void KeyScriptPacer::Run() {
  while (!stopped_) {
    if (!action_) {
      std::string line;
      if (!NextLine(line)) {
        if (ended_) EndOfScript();
        return;
      }
      ++line_number_;
      KeyScriptLine parsed = ParseKeyScriptLine(line);
      if (parsed.kind == KeyScriptLine::Kind::kNothing) continue;
      if (parsed.kind == KeyScriptLine::Kind::kBad) {
        target_.Stop("qelrun: key script line " + std::to_string(line_number_) +
                     ": not a key: \"" + line + "\"\n");
        return;
      }
      action_ = std::move(parsed);
    }
    // The parsed action is kept across calls: with the screen unsettled, Run returns and retries
    // the same token on a later call.
    if (!target_.Settled()) return;
    if (action_->kind == KeyScriptLine::Kind::kSnap) {
      target_.Snap(action_->snap_path, line_number_);
      action_.reset();
      continue;
    }
    // At qel's wait only the first key goes; the rest stay in the action for qel's later waits,
    // each given after the screen settles again.
    if (target_.QelWaitsForKey()) {
      // qel takes one key a wait.
      target_.GiveKey(action_->keys.front());
      action_->keys.erase(action_->keys.begin());
    } else {
      for (const KeyCode code : action_->keys) target_.GiveKey(code);
      action_->keys.clear();
      target_.FlushTerminal();
    }
    if (action_->keys.empty()) action_.reset();
  }
}

void KeyScriptPacer::Stop() {
  stopped_ = ended_ = true;
  action_.reset();
  buffer_.clear();
}

void KeyScriptPacer::EndOfScript() {
  if (target_.QelWaitsForKey()) {
    target_.GiveKey(key::kEsc);
    return;
  }
  if (target_.HungUp() || !target_.Settled()) return;
  const Clock::time_point now = Clock::now();
  // The first call sends end of input and stamps the time; later calls hang up only once
  // kEndOfInputGrace has passed, 1000 ms after that Ctrl+D.
  if (!end_of_input_sent_) {
    end_of_input_sent_ = now;
    target_.EndInput();
  } else if (now - *end_of_input_sent_ >= kEndOfInputGrace) {
    target_.HangUp();
  }
}

}  // namespace qel
