#!/usr/bin/env bash
# Keeps the demo's yard moving, so that the board has something to show on each
# refresh. Every 3 to 4 seconds it makes one to a few of these changes to the
# database `tolmara` on the private server in DIR (see scripts/db-server.sh):
#
#   - a car arrives: a new open order (A) with the next `sequencia`;
#   - an open order starts waiting for the customer's approval (A -> O);
#   - an approved job is done and waits for collection (O -> R);
#   - a car is collected: its order is invoiced (dtfatura = NOW()) and leaves the yard;
#   - the amount of an open order grows as parts and labour are added.
#
# Arrivals get rarer and invoicing more frequent as the yard fills, so it drifts
# between about 30 and 100 orders; no car arrives while 100 or more are in it.
# Each change prints one line on standard output; errors go to standard error.
# Runs until SIGTERM, SIGINT or SIGHUP, and then exits at once with status 0; it
# stops by itself, with status 1, when DIR goes away (the server was stopped).
#
#   simulate-yard.sh DIR
#
# SIM_SEED=N seeds $RANDOM, so that two runs from the same sample yard make the
# same changes.
set -uo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(cd "$here/../.." && pwd)

die() { echo "simulator: $*" >&2; exit 1; }

[ $# -eq 1 ] || die "usage: simulate-yard.sh DIR"
dir=$1
[ -S "$dir/sock" ] || die "no server runs in $dir"
[ -n "${SIM_SEED:-}" ] && RANDOM=$SIM_SEED

# The orders the board shows, by the same conditions as its statement.
yard_from="FROM pedido p JOIN cadcliente c ON c.codcli = p.codcli
           WHERE p.status IS NOT NULL AND p.dtfatura IS NULL AND p.tipoos = 'S' AND p.tipopedido = 'I'"
caption="COALESCE(NULLIF(p.placa, ''), 'SEM PLACA')"

# Runs SQL against tolmara; the rows go to standard output, tab-separated.
sql() {
    "$root/scripts/db-sql.sh" "$dir" tolmara --batch --skip-column-names -e "$1" 2>/dev/null
}

# REPLY = $1 as a SQL string literal, or NULL when $1 is empty.
literal() {
    if [ -z "$1" ]; then REPLY=NULL; return; fi
    REPLY=${1//\\/\\\\}
    REPLY="'${REPLY//\'/\'\'}'"
}

say() { echo "simulator: $*"; }

first_names=(João José Antônio Francisco Carlos Paulo Pedro Lucas Luiz Marcos Gabriel Rafael
    Daniel Marcelo Bruno Eduardo Felipe Rodrigo Sérgio Márcio Maria Ana Francisca Antônia
    Adriana Juliana Márcia Fernanda Patrícia Aline Sandra Camila Amanda Letícia Jéssica
    Simone Conceição Lúcia Cláudia Vitória)
surnames=(Silva Santos Oliveira Souza Rodrigues Ferreira Alves Pereira Lima Gomes Costa
    Ribeiro Martins Carvalho Araújo Melo Barbosa Rocha Dias Nascimento Andrade Moreira
    Nunes Marques Machado Mendes Freitas Cardoso Teixeira Correia Castro Simões Conceição
    Magalhães Brandão Damasceno Gonçalves Romão)
cars=("Volkswagen|Gol 1.0 MPI" "Volkswagen|Polo Track 1.0" "Volkswagen|T-Cross 200 TSI"
    "Volkswagen|Saveiro Robust 1.6" "Volkswagen|Voyage 1.6" "Volkswagen|Nivus Highline"
    "Fiat|Strada Freedom 1.3" "Fiat|Uno Way 1.0" "Fiat|Mobi Like 1.0" "Fiat|Argo Drive 1.3"
    "Fiat|Toro Volcano 2.0 Diesel" "Fiat|Palio Fire 1.0" "Fiat|Pulse Drive 1.3"
    "Chevrolet|Onix LT 1.0" "Chevrolet|Onix Plus Premier" "Chevrolet|Prisma 1.4 LTZ"
    "Chevrolet|S10 LTZ 2.8 Diesel" "Chevrolet|Spin 1.8 LT" "Chevrolet|Tracker 1.2 Turbo"
    "Chevrolet|Celta 1.0 Life" "Hyundai|HB20 Comfort 1.0" "Hyundai|HB20S Vision 1.6"
    "Hyundai|Creta Limited 1.0T" "Toyota|Corolla XEi 2.0" "Toyota|Hilux SRV 2.8"
    "Toyota|Etios X 1.3" "Toyota|Yaris XL 1.5" "Toyota|Corolla Cross XRE" "Honda|Civic EXL 2.0"
    "Honda|HR-V EX 1.8" "Honda|Fit LX 1.5" "Honda|City EXL 1.5" "Renault|Kwid Zen 1.0"
    "Renault|Sandero Stepway" "Renault|Duster 1.6" "Renault|Logan Expression"
    "Jeep|Compass Longitude" "Jeep|Renegade Sport 1.8" "Ford|Ka SE 1.0" "Ford|Fiesta 1.6"
    "Ford|EcoSport Freestyle" "Ford|Ranger XLS 2.2" "Nissan|Kicks SV 1.6" "Nissan|Versa 1.6"
    "Peugeot|208 Like 1.0" "Peugeot|2008 Allure" "Citroën|C3 Live 1.0" "Mitsubishi|L200 Triton"
    "Kia|Sportage EX 2.0" "Chery|Tiggo 5X Pro")
notes=("Revisão dos 10.000 km." "Troca de óleo e filtros." "Barulho na suspensão traseira."
    "Alinhamento e balanceamento." "Ar-condicionado não gela." "Luz da injeção acesa."
    "Freio fazendo barulho ao parar." "Bateria descarregando de um dia para o outro."
    "Troca das pastilhas e discos dianteiros." "Direção puxando para a esquerda."
    "Cliente pediu orçamento antes de qualquer serviço." "Superaquecendo no trânsito."
    "" "" "" "")
employees=("Reginaldo Alves" "Carlos Eduardo Silva" "Jéssica Moura" "Valdir Conceição" "Patrícia Ramos")
logins=("JESSICA|4" "REGINALDO|2" "PATRICIA.R|7")
letters=ABCDEFGHIJKLMNOPQRSTUVWXYZ

# REPLY = a plate not in the yard yet: mostly the Mercosul format (ABC1D23), now and
# then the old one (ABC-1234), rarely none at all (printed "SEM PLACA").
new_plate() {
    local kind plate n
    for _ in 1 2 3 4 5 6 7 8; do
        kind=$((RANDOM % 100))
        if [ "$kind" -lt 3 ]; then
            REPLY=""
            return 0
        fi
        plate=${letters:RANDOM % 26:1}${letters:RANDOM % 26:1}${letters:RANDOM % 26:1}
        if [ "$kind" -lt 12 ]; then
            plate+=-$((1000 + RANDOM % 9000))
        else
            plate+=$((RANDOM % 10))${letters:RANDOM % 10:1}$((RANDOM % 10))$((RANDOM % 10))
        fi
        n=$(sql "SELECT COUNT(*) FROM pedido WHERE placa = '$plate' AND dtfatura IS NULL") || return 1
        [ "$n" = 0 ] && { REPLY=$plate; return 0; }
    done
    REPLY=""
}

# REPLY = the code of this order's customer: usually one already on file, sometimes
# a new one, who is registered on the way.
# ($RANDOM is always read outside $(...): a subshell reseeds it, which SIM_SEED can't repeat.)
pick_customer() {
    local count code name k
    if [ $((RANDOM % 100)) -lt 70 ]; then
        count=$(sql "SELECT COUNT(*) FROM cadcliente") || return 1
        if [ "$count" -gt 0 ]; then
            k=$((RANDOM % count))
            REPLY=$(sql "SELECT codcli FROM cadcliente ORDER BY codcli LIMIT 1 OFFSET $k") || return 1
            [ -n "$REPLY" ] && return 0
        fi
    fi
    name="${first_names[RANDOM % ${#first_names[@]}]} ${surnames[RANDOM % ${#surnames[@]}]}"
    name+=" ${surnames[RANDOM % ${#surnames[@]}]}"
    literal "$name"
    name=$REPLY
    code=$(sql "SELECT codcli FROM cadcliente WHERE cliente = $name LIMIT 1") || return 1
    if [ -z "$code" ]; then
        # New customers take the next code, above every code on file or left over in pedido.
        code=$(sql "SELECT GREATEST(COALESCE((SELECT MAX(codcli) FROM cadcliente), 0),
                                    COALESCE((SELECT MAX(codcli) FROM pedido), 0)) + 1") || return 1
        sql "INSERT INTO cadcliente (codcli, cliente) VALUES ($code, $name)" || return 1
    fi
    REPLY=$code
}

arrive() {
    local max_num max_seq num seq codcli plate placa car marca modelo moeda prev note amount taken
    read -r max_num max_seq < <(sql "SELECT COALESCE(MAX(numped), 40000), COALESCE(MAX(sequencia), 0) FROM pedido") || return 1
    [ -n "$max_seq" ] || return 1
    num=$((max_num + 1 + RANDOM % 12))
    if [ $((RANDOM % 100)) -lt 20 ]; then
        # A budget opened some days ago whose car only comes in now keeps its old number.
        local old=$((max_num - 40 - RANDOM % 400))
        taken=$(sql "SELECT COUNT(*) FROM pedido WHERE numped = $old") || return 1
        [ "$old" -gt 0 ] && [ "$taken" = 0 ] && num=$old
    fi
    seq=$((max_seq + 1))
    pick_customer || return 1
    codcli=$REPLY
    new_plate || return 1
    plate=$REPLY
    car=${cars[RANDOM % ${#cars[@]}]}
    marca=${car%%|*}
    modelo=${car#*|}
    moeda=1
    [ $((RANDOM % 12)) -eq 0 ] && moeda=NULL
    prev="CURDATE() + INTERVAL $((1 + RANDOM % 5)) DAY"
    [ $((RANDOM % 5)) -eq 0 ] && prev=NULL
    literal "${notes[RANDOM % ${#notes[@]}]}"
    note=$REPLY
    printf -v amount '%d.%02d' $((RANDOM % 300 + 40)) $((RANDOM % 100))
    # An order without a plate has it NULL or empty, as the front desk left it.
    literal "$plate"
    placa=$REPLY
    [ -z "$plate" ] && [ $((RANDOM % 2)) -eq 0 ] && placa="''"
    literal "$marca"
    marca=$REPLY
    literal "$modelo"
    modelo=$REPLY
    sql "INSERT INTO pedido (numped, sequencia, codcli, codmoeda, dtpedido, dtprevisao, status, tipoos,
                             tipopedido, osgarantia, obsinterna, marca, modelo, placa, vlliquido)
         VALUES ($num, $seq, $codcli, $moeda, CURDATE(), $prev, 'A', 'S', 'I', 'N', $note,
                 $marca, $modelo, $placa, $amount)" || return 1
    say "new order $num ${plate:-SEM PLACA} (A)"
}

# Picks the (RANDOM % $2)-th of the yard's orders with status $1 (at most the first
# $3 of them by arrival, when given); sets num and cap, or fails when there is none.
pick() {
    local status=$1 count=$2 within=${3:-$2} row k
    [ "$count" -gt 0 ] || return 1
    [ "$within" -lt "$count" ] && count=$within
    k=$((RANDOM % count))
    row=$(sql "SELECT p.numped, $caption $yard_from AND p.status = '$status'
               ORDER BY p.sequencia LIMIT 1 OFFSET $k") || return 1
    [ -n "$row" ] || return 1
    IFS=$'\t' read -r num cap <<< "$row"
}

# Moves order $num from status $1 to $2 (with $3 as further assignments); prints it.
move() {
    local from=$1 to=$2 extra=${3:-} changed
    changed=$(sql "UPDATE pedido SET status = '$to'$extra
                   WHERE numped = $num AND status = '$from' AND dtfatura IS NULL;
                   SELECT ROW_COUNT()") || return 1
    [ "$changed" = 1 ] && say "$num $cap $from -> $to"
}

invoice() {
    local changed
    changed=$(sql "UPDATE pedido SET dtfatura = NOW()
                   WHERE numped = $num AND status = 'R' AND dtfatura IS NULL;
                   SELECT ROW_COUNT()") || return 1
    [ "$changed" = 1 ] && say "$num $cap R -> invoiced"
}

grow() {
    local add changed before after
    printf -v add '%d.%02d' $((RANDOM % 380 + 15)) $((RANDOM % 100))
    # Amounts print as in Brazil (1.234,56); MariaDB's pt_BR locale has no thousands separator.
    IFS=$'\t' read -r changed before after < <(sql "
        UPDATE pedido SET vlliquido = COALESCE(vlliquido, 0) + $add
        WHERE numped = $num AND status = 'A' AND dtfatura IS NULL;
        SELECT ROW_COUNT(), FORMAT(vlliquido - $add, 2, 'de_DE'), FORMAT(vlliquido, 2, 'de_DE')
        FROM pedido WHERE numped = $num") || return 1
    [ "$changed" = 1 ] && say "$num $cap R\$ $before -> R\$ $after"
}

chance() { [ $((RANDOM % 100)) -lt "$1" ]; }

down=0
tick() {
    local counts total open approval collection changes=0 p_arrive p_invoice p_close num cap
    counts=$(sql "SELECT COUNT(*), COALESCE(SUM(p.status = 'A'), 0), COALESCE(SUM(p.status = 'O'), 0),
                         COALESCE(SUM(p.status = 'R'), 0) $yard_from")
    if [ -z "$counts" ]; then
        [ -d "$dir" ] || die "$dir is gone, stopping"
        [ "$down" = 1 ] || echo "simulator: the database does not answer, trying again" >&2
        down=1
        return
    fi
    [ "$down" = 1 ] && echo "simulator: the database answers again" >&2
    down=0
    read -r total open approval collection <<< "$counts"

    if   [ "$total" -lt 30 ];  then p_arrive=90; p_invoice=0;  p_close=35
    elif [ "$total" -lt 60 ];  then p_arrive=50; p_invoice=30; p_close=35
    elif [ "$total" -lt 90 ];  then p_arrive=35; p_invoice=50; p_close=40
    elif [ "$total" -lt 100 ]; then p_arrive=15; p_invoice=85; p_close=60
    else                            p_arrive=0;  p_invoice=95; p_close=70
    fi

    # Collections mostly go by arrival: one of the three that have waited longest.
    if chance "$p_invoice" && pick R "$collection" 3; then
        invoice && changes=$((changes + 1))
    fi
    if chance "$p_close" && pick O "$approval"; then
        local who=${logins[RANDOM % ${#logins[@]}]}
        move O R ", funcfechaos = '${employees[RANDOM % ${#employees[@]}]}',
                   usuarioaguardaretirada = '${who%%|*}', codusuarioaguadaretirarada = ${who#*|}" \
            && changes=$((changes + 1))
    fi
    if chance 40 && pick A "$open"; then
        move A O && changes=$((changes + 1))
    fi
    if chance "$p_arrive"; then
        arrive && changes=$((changes + 1))
    fi
    # At least one change a tick: some open order gets more parts or labour.
    if { chance 50 || [ "$changes" -eq 0 ]; } && pick A "$open"; then
        grow
    elif [ "$changes" -eq 0 ] && [ "$total" -lt 100 ]; then
        arrive
    fi
}

sleeper=
finish() {
    [ -n "$sleeper" ] && kill "$sleeper" 2>/dev/null
    exit 0
}
trap finish TERM INT HUP

while :; do
    tick
    sleep "3.$((RANDOM % 10))" &
    sleeper=$!
    wait "$sleeper"
    sleeper=
done
