#include "platform/peers_of_a_command.h"

#include <utility>

namespace trelvon {
namespace {

thread_local PeersOfACommand* innermostCommand = nullptr;

}  // namespace

PeersOfACommand::PeersOfACommand() : outer_(std::exchange(innermostCommand, this)) {}

PeersOfACommand::~PeersOfACommand() {
    innermostCommand = outer_;
}

PeersOfACommand* PeersOfACommand::current() {
    return innermostCommand;
}

}  // namespace trelvon
