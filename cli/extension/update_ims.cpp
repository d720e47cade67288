#include "core/kit.h"
#include "extension/hex_codec.h"
#include "extension/ims.h"
#include "extension/ims_subscriber.h"
#include "extension/update.h"

// The keys of an IMS handset, in its row and in the subscriber database.
namespace trelvon {
namespace {

constexpr char form[] = "extension update 'ext-number' kval 'value' opcval 'value' imsival 'value' \n";

bool isHexBytes(std::string_view text) {
    return text.size() % 2 == 0 && consistsOf(text, "0123456789abcdefABCDEF");
}

// The rows of one subscriber. A look-up without LIMIT fails its statement when it finds two rows, which is what
// keeps a second number from taking the same IMSI.
class SubscriberWriter {
public:
    SubscriberWriter(MySql& hss, std::string_view number, const ImsKeys& keys, std::string_view domain)
        : hss_(hss),
          number_(number),
          keys_(keys),
          domain_(domain),
          privateIdentity_(fmt::format("{}@{}", keys.imsi, domain)) {}

    void write(bool keyIsOp) {
        const std::string byImsi = "sip:" + privateIdentity_;
        const std::string byTel = fmt::format("tel:{}", number_);
        const std::string bySip = fmt::format("sip:{}@{}", number_, domain_);

        requireVisitedNetwork();
        addSubscription(keyIsOp);
        addPublicIdentity(byImsi, 1);
        linkToPrivateIdentity(byImsi, "");
        linkToNetwork(byImsi, "LIMIT 1");
        addPublicIdentity(byTel, 0);
        linkToNetwork(byTel, "");
        linkToPrivateIdentity(byTel, "LIMIT 1");
        addPublicIdentity(bySip, 0);
        linkToNetwork(bySip, "LIMIT 1");
        linkToPrivateIdentity(bySip, "LIMIT 1");
        registerTogether(bySip, byImsi);
    }

private:
    Rows run(SqlText statement, const std::vector<SqlValue>& values) {
        objlog.debug("ExecutingQuery:[{}],Qry:{}", ++statements_, statement.c_str());
        return hss_.run(statement, values).rows;
    }

    // Its links would otherwise name no network, and the subscriber could not register. Two networks fail at the
    // link that expects one.
    void requireVisitedNetwork() {
        if (!hss_.exists("SELECT 1 FROM visited_network WHERE identity = ?", domain_)) {
            throw SqlError(fmt::format("there is no visited network {}", domain_));
        }
    }

    void addSubscription(bool keyIsOp) {
        const auto bytes = [](std::string_view hex) { return SqlValue::binary(hexCodec::decode(hex)); };
        const SqlValue key = bytes(keys_.operatorKey);
        const SqlValue noKey = std::string(16, ' ');
        run("INSERT INTO imsu (extension_number, name, scscf_name, diameter_name, id_capabilities_set,"
            " id_preferred_scscf_set) VALUES (?, ?, '', '', 1, 1)",
            {number_, keys_.imsi});
        run("INSERT INTO impi (extension_number, id_imsu, identity, k, amf, op, opc, auth_scheme, default_auth_scheme,"
            " sqn, ip, line_identifier, zh_uicc_type, zh_key_life_time, zh_default_auth_scheme)"
            " VALUES (?, (SELECT id FROM imsu WHERE name = ?), ?, ?, ?, ?, ?, 255, 1, '000000000000', '', '', 0, 3600, 1)",
            {number_, keys_.imsi, privateIdentity_, bytes(keys_.k), bytes("8000"), keyIsOp ? key : noKey,
             keyIsOp ? noKey : key});
    }

    void addPublicIdentity(std::string_view identity, int barring) {
        run("INSERT INTO impu (extension_number, identity, barring, type, user_state, id_sp, id_charging_info,"
            " psi_activation, can_register) VALUES (?, ?, ?, 0, 0, (SELECT min(id) FROM sp), 1, 0, 1)",
            {number_, identity, barring});
        run("UPDATE impu SET id_implicit_set = id WHERE identity = ?", {identity});
    }

    void linkToPrivateIdentity(std::string_view identity, SqlText limit) {
        run(SqlText::compose("INSERT INTO impi_impu (extension_number, id_impi, id_impu) VALUES (?,"
                             " (SELECT id FROM impi WHERE identity = ? {}),"
                             " (SELECT id FROM impu WHERE identity = ? LIMIT 1))",
                             {limit}),
            {number_, privateIdentity_, identity});
    }

    void linkToNetwork(std::string_view identity, SqlText limit) {
        run(SqlText::compose("INSERT INTO impu_visited_network (extension_number, id_impu, id_visited_network)"
                             " VALUES (?, (SELECT id FROM impu WHERE identity = ? LIMIT 1),"
                             " (SELECT id FROM visited_network WHERE identity = ? {}))",
                             {limit}),
            {number_, identity, domain_});
    }

    void registerTogether(std::string_view identity, std::string_view setOwner) {
        const Rows owners = run("SELECT id FROM impu WHERE identity = ?", {setOwner});
        if (owners.empty()) {
            throw SqlError(fmt::format("there is no identity {}", setOwner));
        }
        run("UPDATE impu SET id_implicit_set = ? WHERE identity = ?", {owners.back().integer("id"), identity});
    }

    MySql& hss_;
    std::string_view number_;
    ImsKeys keys_;
    std::string_view domain_;
    std::string privateIdentity_;
    int statements_ = 0;
};

// After a commit that failed with its connection: whether the subscriber is stored as it was to be written, looked up
// on a new connection. The locking read waits until the server has ended the lost transaction, which holds the rows.
bool isWrittenAfterLostCommit(const appConfig& config, std::string_view number, const ImsKeys& keys,
                              std::string_view domain, bool keyIsOp) {
    try {
        MySql hss = config.getHssDBMysqlConnection();
        hss.execute("SET SESSION innodb_lock_wait_timeout = 15");
        Transaction transaction(hss);
        const std::vector<std::string> names =
            hss.column("SELECT name FROM imsu WHERE extension_number = ? LOCK IN SHARE MODE", number);
        const auto bytes = [](std::string_view hex) { return SqlValue::binary(hexCodec::decode(hex)); };
        const SqlValue key = bytes(keys.operatorKey);
        const SqlValue noKey = std::string(16, ' ');
        const bool written =
            names == std::vector{std::string(keys.imsi)} &&
            hss.exists(
                "SELECT 1 FROM impi WHERE extension_number = ? AND identity = ? AND k = ? AND op = ? AND opc = ?",
                number, fmt::format("{}@{}", keys.imsi, domain), bytes(keys.k), keyIsOp ? key : noKey,
                keyIsOp ? noKey : key) &&
            hss.value("SELECT count(*) FROM impu WHERE extension_number = ?", number) == "3";
        transaction.commit();
        return written;
    } catch (const std::exception& error) {
        objlog.error("What the lost commit of the IMS subscriber of {} left cannot be known: {}", number, error.what());
        return false;
    }
}

}  // namespace

bool writeImsSubscriber(MySql& hss, std::string_view number, const ImsKeys& keys) {
    const appConfig& config = appConfig::getInstance();
    const std::string domain = fmt::format("ims.mnc{}.mcc{}.3gppnetwork.org", config.MNC, config.MCC);
    const bool keyIsOp = equalsIgnoreCase(config.PASSKEY, "OP");
    objlog.debug("IMS domain:{}, operator key type:{}", domain, keyIsOp ? "OP" : "OPc");
    bool committing = false;
    try {
        Transaction transaction(hss);
        for (const SqlText table : imsSubscriberTables) {
            hss.execute(SqlText::compose("DELETE FROM {} WHERE extension_number = ?", {table}), number);
        }
        SubscriberWriter(hss, number, keys, domain).write(keyIsOp);
        committing = true;
        transaction.commit();
    } catch (const ConnectionError&) {
        objlog.error("hss_db database Connection not establish so stop execution");
        return false;
    } catch (const std::exception& error) {
        objlog.error("Exception in updating hss entry for ext:{},error:{}", number, error.what());
        // A commit that fails with its connection may have landed all the same.
        if (!committing || !hss.isLost() || !isWrittenAfterLostCommit(config, number, keys, domain, keyIsOp)) {
            return false;
        }
        objlog.error("The commit of the IMS subscriber of {} failed, but it had landed", number);
    }
    doUPdateHSSConnectionAction(number, "POST");
    return true;
}

namespace {

bool storeKeys(Sql& db, std::string_view number, const ImsKeys& keys) {
    return db.execute("UPDATE pbx.extensions SET kvalue = $1, opopc = $2, imsi = $3 WHERE extension = $4", keys.k,
                      keys.operatorKey, keys.imsi, number) > 0;
}

std::string updateVal(Update& update, const std::string& number) {
    const ImsKeys keys{update.words[4], update.words[6], update.words[8]};
    const std::string subscriber = fmt::format("extension:{} kvalue: **** opval:**** imsival:{}", number, keys.imsi);
    const auto failedTo = [&](std::string_view action) {
        return fmt::format("Failed to {} {}, due to updatefail in hss_db\n", action, subscriber);
    };
    if (!isHexBytes(keys.k) || !isHexBytes(keys.operatorKey)) {
        objlog.error("Exception in updating hss entry for ext:{},error:a key is not whole hexadecimal bytes", number);
        return failedTo("updateHSS");
    }
    return attempt({.log = fmt::format("Exception in updating entension:{},error:", number)}, [&] {
        if (!storeKeys(update.db, number, keys)) {
            return failedTo("update");
        }
        objlog.debug("extension {} updated, its HSS entry follows", number);
        return writeImsSubscriber(update.hss, number, keys) ? fmt::format("sucessfully updateHSS {}\n", subscriber)
                                                            : failedTo("updateHSS");
    });
}

std::string resetAuthentication(Update& update, const std::string& number) {
    const Failure failure{
        .log = fmt::format("Exception in updating entension volteaunthetication reset:{},error:", number)};
    return attempt(failure, [&] {
        return storeKeys(update.db, number, {"", "", ""})
                   ? fmt::format("\nsucessfully update extension {} authentication reset", number)
                   : "";
    });
}

Refusal checkKeyWords(const Words& words) {
    if (words.size() < 9) {
        return fmt::format("error-{}", form);
    }
    if (!words.is(5, "opcval") || !words.is(7, "imsival")) {
        return fmt::format("eror-invalid sequnce of command following use like {}", form);
    }
    return std::nullopt;
}

constexpr UpdateOption options[] = {
    {"kval", updateVal, Walk::each, checkKeyWords},
    {"authentication", resetAuthentication},
};

}  // namespace

std::optional<UpdatePlan> planIms(const Words& words) {
    return planFrom(options, words);
}

}  // namespace trelvon
