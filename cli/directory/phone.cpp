#include "core/kit.h"
#include "directory/modules.h"
#include "directory/worker_failure.h"

namespace trelvon {
namespace {

struct Catalogue {
    std::string_view word;
    std::string_view workerName;
    SqlText query;
    std::string_view heading;
    // The format of a row, with the line feeds around it: its running number, then its cells.
    std::string_view entry;
    std::string_view whenEmpty;
};

constexpr Catalogue catalogues[] = {
    {.word = "manufacturer",
     .workerName = "readPhoneManufacturer()",
     .query = "SELECT code, description FROM pbx.m_manufacturer",
     .heading = "Manufacturer Details :\n"
                "  SNo|  Manufacturer-code  |   Manufacturer",
     .entry = "\n%5s|%20s |%10s",
     .whenEmpty = "no manufacturer details exists"},
    {.word = "model",
     .workerName = "readPhoneModel()",
     .query = "SELECT modelcode, modeldescription FROM pbx.m_modeldetail ORDER BY manufacturerid",
     .heading = "Model Details :\n"
                "  SNo|        Model-Code       |  Model-Name  ",
     .entry = "\n%5s|%25s|%10s",
     .whenEmpty = "no model details exists"},
    {.word = "all",
     .workerName = "readPhoneAll()",
     .query = "SELECT b.description, b.code, modelcode, modeldescription"
              " FROM pbx.m_modeldetail a LEFT JOIN pbx.m_manufacturer b ON b.id = a.manufacturerid"
              " WHERE coalesce(b.code, '') <> '' ORDER BY a.manufacturerid",
     .entry = "%d\n"
              "Manufacturer      : %15s\n"
              "Manufacturer-Code : %15s\n"
              "Model-Code        : %15s\n"
              "Model             : %15s\n\n",
     .whenEmpty = "no details exists"},
};

std::string readCatalogue(Sql& db, const Catalogue& catalogue) {
    const Listing layout{.entry = catalogue.entry, .perLine = SIZE_MAX, .whenEmpty = catalogue.whenEmpty};
    return fmt::format("{}{}\n", catalogue.heading, listing(layout, db.query(catalogue.query)));
}

}  // namespace

std::string phone::read(const Words& words) {
    const Catalogue* catalogue = findWord(catalogues, words.orEmpty(2));
    if (!catalogue) {
        return "error-phone command use: phone read 'manufacturer/model/all'";
    }
    return show(workerFailure(catalogue->workerName, fmt::format("{}\n", catalogue->heading)),
                [&](Sql& db) { return readCatalogue(db, *catalogue); });
}

}  // namespace trelvon
