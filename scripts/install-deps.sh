#!/usr/bin/env bash
# Installs every Debian package that building, testing and running Fiscora need.
# Idempotent: when everything is already there it touches nothing.
set -euo pipefail

PACKAGES=(
  # build
  build-essential cmake ninja-build pkg-config
  # libraries
  libfmt-dev libsoci-dev firebird-dev unixodbc-dev libxml2-dev libarchive-dev
  libcurl4-openssl-dev libssl-dev libxmlsec1-dev zlib1g-dev
  qt6-base-dev
  # the management charts (Qt Charts needs Qt OpenGL's development files)
  qt6-charts-dev libqt6opengl6-dev
  # Qt's own texts in Portuguese (standard buttons and dialogs)
  qt6-translations-l10n
  # database engines and drivers: embedded Firebird, the Firebird server the
  # host:path tests use, FreeTDS ODBC for SQL Server, SQLite's ODBC driver
  # (the engine the ODBC tests run on, no server needed)
  firebird3.0-server-core firebird3.0-utils firebird3.0-server tdsodbc libsqliteodbc
  # the printouts: the key's barcode; the spreadsheets of the detail views
  libzint-dev libxlsxwriter-dev
  # the printouts' typeface, asked for by name
  fonts-dejavu-core
  # tests, and the layout check that runs before them
  libgtest-dev libgmock-dev clang-format
  # the printouts' tests read the PDFs: text, page images, barcodes
  poppler-utils zbar-tools
  # the grid export's tests read its spreadsheets back
  python3-openpyxl
  # the tests' own HTTPS server and their certificates
  libcpp-httplib-dev openssl xmlsec1
  # mail: VMime (POP3, IMAP, SMTP, MIME over GnuTLS) and the tests' servers,
  # Dovecot for the mailboxes and aiosmtpd for SMTP
  libvmime-dev libgnutls28-dev dovecot-imapd dovecot-pop3d python3-aiosmtpd
  # the backup tests' FTP server (plain and explicit TLS, virtual users)
  pure-ftpd
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
echo "Installing: ${missing[*]}"
$SUDO env DEBIAN_FRONTEND=noninteractive apt-get update -qq
$SUDO env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
