#!/usr/bin/env bash
# Certificates for a TLS test server, made with openssl in DIR (for the test's use only):
#   ca.pem                  a certificate authority of the test's own
#   other-ca.pem            another authority, which signed nothing of ours
#   server.pem, server.key  a server certificate for 127.0.0.1 and localhost, signed by ca.pem
#   elsewhere.pem/.key      a certificate for another name (elsewhere.invalid), also signed by ca.pem
#   make-certs.sh DIR
set -euo pipefail
dir=$1
cd "$dir"
authority() { openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj "/CN=$2" -keyout "$1.key" -out "$1.pem" 2>/dev/null; }
signed() {
    openssl req -newkey rsa:2048 -nodes -subj "/CN=$2" -keyout "$1.key" -out "$1.csr" 2>/dev/null
    printf 'subjectAltName=%s\nbasicConstraints=CA:FALSE\nextendedKeyUsage=serverAuth\n' "$3" > "$1.ext"
    openssl x509 -req -in "$1.csr" -CA ca.pem -CAkey ca.key -CAcreateserial -days 2 -out "$1.pem" \
        -extfile "$1.ext" 2>/dev/null
    rm -f "$1.csr" "$1.ext"
}
authority ca "Sartelo test authority"
authority other-ca "Another authority"
signed server 127.0.0.1 "IP:127.0.0.1,DNS:localhost"
signed elsewhere elsewhere.invalid "DNS:elsewhere.invalid"
chmod 600 ./*.key
