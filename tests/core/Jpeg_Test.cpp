/*
 * Tests Load_Jpeg against a picture that SetUp saves with Qt at quality 95: the left half is
 * red-orange and the right half is blue. A good file must decode at the same size, with colours
 * within 12 of the originals. Truncated, corrupted, non-JPEG, empty and missing files must each
 * give a null image.
 */
#include "core/Quorel_Jpeg.h"

#include <QColor>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include "File_Test_Support.h"

#include <gtest/gtest.h>

namespace {

class Jpeg_Test : public ::testing::Test
{
protected:
    void SetUp() override
    {
        picture = QImage(40, 24, QImage::Format_RGB32);
        picture.fill(QColor(0x20, 0x40, 0xE0));
        // Columns 0 to 19 are overwritten, so pixel (5,12) samples the left colour and (35,12) the
        // right one. The tolerance of 12 allows for lossy compression.
        for (int x = 0; x < 20; ++x)
            for (int y = 0; y < 24; ++y)
                picture.setPixelColor(x, y, QColor(0xF0, 0x30, 0x10));
        path = dir.filePath("logo.jpg");
        ASSERT_TRUE(picture.save(path, "JPG", 95));
    }
    QTemporaryDir dir;
    QImage picture;
    QString path;
};

TEST_F(Jpeg_Test, Decodes_Size_And_Colours)
{
    const QImage image = Load_Jpeg(path);
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.size(), QSize(40, 24));
    const QColor left = image.pixelColor(5, 12);
    const QColor right = image.pixelColor(35, 12);
    EXPECT_NEAR(left.red(), 0xF0, 12);
    EXPECT_NEAR(left.blue(), 0x10, 12);
    EXPECT_NEAR(right.blue(), 0xE0, 12);
    EXPECT_NEAR(right.red(), 0x20, 12);
}

TEST_F(Jpeg_Test, Truncated_File_Gives_A_Null_Image)
{
    const QByteArray whole = Read_All(path);
    // Keeps 2 bytes (just the start marker), 40 bytes, half the file, and all but the last 4
    // bytes. A cut anywhere from the header to the end of the data must fail.
    for (const qsizetype keep : {qsizetype(2), qsizetype(40), whole.size() / 2, whole.size() - 4}) {
        Write_File(dir.filePath("cut.jpg"), whole.left(keep));
        EXPECT_TRUE(Load_Jpeg(dir.filePath("cut.jpg")).isNull()) << "kept " << keep << " bytes";
    }
}

TEST_F(Jpeg_Test, Corrupt_Or_Foreign_Data_Gives_A_Null_Image)
{
    QByteArray broken = Read_All(path);
    // Destroy the frame header and the Huffman tables after the start marker.
    for (int i = 2; i < 200 && i < broken.size(); ++i)
        broken[i] = char(0xFF - i);
    Write_File(dir.filePath("broken.jpg"), broken);
    EXPECT_TRUE(Load_Jpeg(dir.filePath("broken.jpg")).isNull());

    // Plain text, an empty file and a path that does not exist must all give a null image too.
    Write_File(dir.filePath("text.jpg"), "this is not a picture");
    EXPECT_TRUE(Load_Jpeg(dir.filePath("text.jpg")).isNull());
    Write_File(dir.filePath("empty.jpg"), "");
    EXPECT_TRUE(Load_Jpeg(dir.filePath("empty.jpg")).isNull());
    EXPECT_TRUE(Load_Jpeg(dir.filePath("missing.jpg")).isNull());
}

}   // namespace
