#!/usr/bin/env bash
# Signs installers for the update server with the publisher's Ed25519
# private key: INSTALLER.sig beside each INSTALLER, a 64-byte detached
# signature that the program checks against its publisher.pem.
#
#   scripts/sign-installer.sh PRIVATE_KEY.pem INSTALLER...
#
# A key pair, once (keep the private key off the server):
#   openssl genpkey -algorithm ed25519 -out publisher-private.pem
#   openssl pkey -in publisher-private.pem -pubout -out publisher.pem
set -euo pipefail

if [ $# -lt 2 ]; then
    echo "usage: $0 PRIVATE_KEY.pem INSTALLER..." >&2
    exit 2
fi
key=$1
shift
public=$(mktemp)
trap 'rm -f "$public"' EXIT
openssl pkey -in "$key" -pubout -out "$public"
for installer in "$@"; do
    openssl pkeyutl -sign -rawin -inkey "$key" -in "$installer" -out "$installer.sig"
    # Check the signature before it goes out.
    openssl pkeyutl -verify -rawin -pubin -inkey "$public" -in "$installer" -sigfile "$installer.sig" > /dev/null
    echo "$installer.sig"
done
