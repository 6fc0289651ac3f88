#!/bin/sh
# Runs a command (as root) in a network namespace of its own, so that end-to-end runs need not
# queue for the test service's fixed port: a loopback of its own, and a default route through a
# tap device that leads nowhere, since with loopback alone the system (and so the web view)
# counts the computer as offline.
#   tests/e2e/isolated.sh node --import tsx --test e2e/browse.e2e.ts
exec unshare -n sh -c '
  ip link set lo up &&
  ip tuntap add dev tarvello0 mode tap &&
  ip link set tarvello0 up &&
  ip addr add 10.213.0.1/24 dev tarvello0 &&
  ip route add default via 10.213.0.2 dev tarvello0 &&
  exec "$@"' isolated "$@"
