/*
 * Builds the demo data set by calling each sample provider and placing the results in SampleData
 * by position, so the order of the initializers must follow the order in which that struct
 * declares its fields.
 */
#include "OrvoStore/SampleDataImporter.h"

#include "OrvoUI/Model/SampleData/SampleData.h"
#include "OrvoUI/Model/SampleData/SampleDataGlossary.h"
#include "OrvoUI/Model/SampleData/SampleDataResults.h"

namespace OrvoStore::SampleDataImporter {

SampleData demoData() {
    namespace Demo = OrvoUI::Model::SampleData;
    return SampleData{
        Demo::people(),           Demo::directory(),         Demo::folders(),
        Demo::meetings(),         Demo::meetingLines(),      std::string(Demo::roomMeetingID),
        Demo::roomMeetingLines(), Demo::roomMeetingRoster(), Demo::summaries(),
        Demo::actionItems(),      Demo::glossary(),          Demo::templates(),
    };
}

}  // namespace OrvoStore::SampleDataImporter
