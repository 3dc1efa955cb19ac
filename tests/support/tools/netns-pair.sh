#!/usr/bin/env bash
# Runs a test in a network namespace of its own, joined by a veth pair to a second one
# for its database server, and removes both again, pass or fail:
#
#   netns-pair.sh PROGRAM [ARGS...]
#
# PROGRAM runs in the board's namespace with SARTELO_NETNS_SERVER (the server's namespace,
# for `ip netns exec`), SARTELO_NETNS_SERVER_ADDRESS and SARTELO_NETNS_BOARD_ADDRESS set.
# The board's namespace asks the server's address for host names (`ip netns exec` puts
# /etc/netns/NAME/resolv.conf in place of /etc/resolv.conf): a test's own name server
# (tests/support/tools/name-server.py) may listen there.
# Both namespaces have a loopback of their own and no other link: no traffic leaves
# this machine. Exits 77 (a skip) where namespaces cannot be made, as without root.
set -euo pipefail

board=sartelo-board-$$
server=sartelo-server-$$
# RFC 2544's benchmarking range: never routed, and here inside the namespaces only.
board_address=198.18.0.2
server_address=198.18.0.1

cleanup() {
    local pid
    # Whatever is still running in the server's namespace is the test's (its server).
    for pid in $(ip netns pids "$server" 2>/dev/null); do kill -KILL "$pid" 2>/dev/null || true; done
    ip netns del "$board" 2>/dev/null || true
    ip netns del "$server" 2>/dev/null || true
    rm -rf "/etc/netns/$board"
    # /etc/netns goes again if a run of ours made it and no other run still uses it.
    if [ -e /etc/netns/.made-by-sartelo-tests ] && [ "$(ls -A /etc/netns)" = .made-by-sartelo-tests ]; then
        rm -f /etc/netns/.made-by-sartelo-tests
        rmdir /etc/netns 2>/dev/null || true
    fi
}

if [ "$(id -u)" -ne 0 ] || ! ip netns add "$board" 2>/dev/null; then
    echo "SKIP: this machine cannot make network namespaces here (they need root)"
    exit 77
fi
trap cleanup EXIT
trap 'exit 130' INT TERM
ip netns add "$server"
ip -n "$board" link set lo up
ip -n "$server" link set lo up
ip -n "$board" link add veth-board type veth peer name veth-server netns "$server"
ip -n "$board" addr add "$board_address/30" dev veth-board
ip -n "$server" addr add "$server_address/30" dev veth-server
ip -n "$board" link set veth-board up
ip -n "$server" link set veth-server up
if [ ! -d /etc/netns ]; then
    mkdir -p /etc/netns
    touch /etc/netns/.made-by-sartelo-tests
fi
mkdir -p "/etc/netns/$board"
printf 'nameserver %s\n' "$server_address" > "/etc/netns/$board/resolv.conf"
# The fault rules match on the bytes a connection has carried.
ip netns exec "$board" sysctl -qw net.netfilter.nf_conntrack_acct=1

SARTELO_NETNS_SERVER=$server SARTELO_NETNS_SERVER_ADDRESS=$server_address \
    SARTELO_NETNS_BOARD_ADDRESS=$board_address ip netns exec "$board" "$@"
