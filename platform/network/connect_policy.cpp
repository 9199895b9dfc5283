#include "platform/network/connect_policy.hpp"

namespace pc {

bool ConnectPolicy::may_try(Nanoseconds at) {
    if (!reopening_.may_try(at)) return false;
    if (awaited_ && !under_way_) wait_began_ = at;
    return true;
}

void ConnectPolicy::connected(Nanoseconds at) {
    open_ = true;
    under_way_ = false;
    connected_at_ = at;
    proven_ = false;
    answered_ = false;
    reopening_.opened();
}

bool ConnectPolicy::proves(Nanoseconds at) {
    if (!open_ || proven_ || at - connected_at_ < proven_after) return false;
    proven_ = true;
    return true;
}

// At wait_limit a connect still under way fails as timed out, and a server that has not
// answered is used as it is.
bool ConnectPolicy::wait_over(Nanoseconds at) {
    if (!awaited_) return false;
    if (open_ && (!answer_awaited_ || answered_)) {
        awaited_ = false;
        return false;
    }
    if (at - wait_began_ < wait_limit) return false;
    awaited_ = false;
    return under_way_;
}

void ConnectPolicy::failed(Nanoseconds at) {
    reopening_.failed(at);
    awaited_ = false;  // the tries after a failure are the program's attempts, as on a dead line
    under_way_ = false;
}

void ConnectPolicy::lost(Nanoseconds at) {
    open_ = false;
    awaited_ = proven_;  // a good connection lost is a pulled cable; else the server turned us away
    if (!proven_) reopening_.failed(at);
}

void ConnectPolicy::let_go() {
    open_ = false;
    under_way_ = false;
    awaited_ = true;
}

}  // namespace pc
